// Option parsing in the order given, and the usage text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "report/info_row.h"
#include "testing/e2e_report.h"
#include "testing/test_support.h"

namespace {

struct parsed {
	parse_result result;
	options opts;
};

parsed
parse(const std::vector<std::string> &given)
{
	std::vector<std::string> args = { "glimra" };
	args.insert(args.end(), given.begin(), given.end());
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	optind = 0; // glibc starts over, permutation state included
	opterr = 0;
	parsed out{ parse_result::run, {} };
	out.result = parse_options(static_cast<int>(args.size()), argv.data(),
	    out.opts);
	opterr = 1;
	// optarg points into args, which goes away: keep a copy.
	static std::string override_copy;
	if (out.opts.distro_override) {
		override_copy = out.opts.distro_override;
		out.opts.distro_override = override_copy.c_str();
	}
	return out;
}

TEST(Options, AreHandledInTheOrderGiven)
{
	const struct {
		std::vector<std::string> args;
		parse_result result;
		bool no_logo;
		const char *override;
	} cases[] = {
		{ {}, parse_result::run, false, nullptr },
		{ { "-l" }, parse_result::run, true, nullptr },
		{ { "-d", "Arch" }, parse_result::run, false, "Arch" },
		{ { "-dArch" }, parse_result::run, false, "Arch" },
		{ { "-d", "A", "-d", "B" }, parse_result::run, false, "B" },
		{ { "-ld", "" }, parse_result::run, true, "" },
		{ { "-d", "-h" }, parse_result::run, false, "-h" },
		{ { "word", "-l", "other" }, parse_result::run, true, nullptr },
		{ { "--", "-h" }, parse_result::run, false, nullptr },
		{ { "-h" }, parse_result::help, false, nullptr },
		{ { "-l", "-h" }, parse_result::help, true, nullptr },
		{ { "-d", "X", "-h" }, parse_result::help, false, "X" },
		{ { "-h", "-x" }, parse_result::help, false, nullptr },
		{ { "-x" }, parse_result::bad, false, nullptr },
		{ { "-x", "-h" }, parse_result::bad, false, nullptr },
		{ { "-d" }, parse_result::bad, false, nullptr },
		{ { "-l", "-d" }, parse_result::bad, true, nullptr },
	};
	for (const auto &c : cases) {
		std::string trace;
		for (const std::string &arg : c.args)
			trace += "[" + arg + "]";
		SCOPED_TRACE(trace);
		parsed got = parse(c.args);
		EXPECT_EQ(got.result, c.result);
		EXPECT_EQ(got.opts.no_logo, c.no_logo);
		if (c.override)
			EXPECT_STREQ(got.opts.distro_override, c.override);
		else
			EXPECT_EQ(got.opts.distro_override, nullptr);
	}
}

TEST(Options, UsageTextIsExact)
{
	EXPECT_EQ(capture_stdout([] {
		print_usage();
	}),
	    usage_text);
}

} // namespace
