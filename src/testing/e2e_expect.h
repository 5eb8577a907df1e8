// The check of a whole end-to-end run, apart from e2e_report.h so that the
// test tools built without GoogleTest can use the expected reports.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/test_root.h"

// A whole run: these bytes on standard output and standard error, this
// exit status and no signal.
inline void
expect_run(const run_result &got, const std::string &out,
    const std::string &err = "", int status = 0)
{
	EXPECT_EQ(got.out, out);
	EXPECT_EQ(got.err, err);
	EXPECT_EQ(got.exit_code, status);
	EXPECT_EQ(got.term_signal, 0);
}
