// Why tests skipped, read back from the XML reports GoogleTest writes for
// each test (--gtest_output=xml), for the note ctest prints after a run.
#pragma once

#include <string>
#include <vector>

struct skipped_test {
	std::string name; // "Suite.Test"
	std::string reason;
};

// Every test the report marks skipped, in its order, with the message its
// skip gave: the "file:line" GoogleTest puts first and the scoped traces
// it puts last are dropped, and the lines left are joined by spaces.
std::vector<skipped_test> skipped_tests(const std::string &xml);

// The skipped tests of every *.xml report in folder, one line for each
// distinct reason, in the order the reasons first come by file name:
// "glimra: Suite.Test skipped: why" for one test, "glimra: N tests
// skipped: why" for more. "" when none skipped or the folder is missing.
std::string skip_note(const std::string &folder);
