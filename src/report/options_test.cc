// Option parsing in the order given, and the usage text.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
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
		// A second -l does not bring the logo back.
		{ { "-l", "-l" }, parse_result::run, true, nullptr },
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
		// No long options: "--help" is a "-" option, not -h.
		{ { "--help" }, parse_result::bad, false, nullptr },
		{ { "--verbose" }, parse_result::bad, false, nullptr },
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

// Fills the pipe that fd writes to, without blocking, until it takes no more.
void
fill_pipe(int fd)
{
	char chunk[4096] = {};
	ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
	while (write(fd, chunk, sizeof chunk) > 0)
		;
	ASSERT_EQ(errno, EAGAIN);
}

void
drain_pipe(int fd)
{
	char chunk[4096];
	ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
	while (read(fd, chunk, sizeof chunk) > 0)
		;
}

TEST(FinishOutput, AWriteThatFailedEarlierFailsTheRun)
{
	const struct {
		bool full; // the pipe is full while the rows are written
		int status;
		int want;
		std::string err;
	} cases[] = {
		{ false, 1, 1, "" }, // a bad option's status goes through
		// The rows met a full non-blocking pipe, drained before the
		// end: the final flush has nothing left to fail on, and the
		// rows are lost all the same.
		{ true, 0, 1, std::string("glimra: ") + strerror(EIO) + "\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.full ? "full while writing" : "open");
		int fds[2];
		ASSERT_EQ(pipe(fds), 0);
		if (c.full)
			fill_pipe(fds[1]);
		FILE *out = fdopen(fds[1], "w");
		ASSERT_NE(out, nullptr);
		fputs("rows\n", out);
		fflush(out);
		EXPECT_EQ(ferror(out) != 0, c.full);
		drain_pipe(fds[0]);
		int result = -1;
		EXPECT_EQ(capture_stderr([&] {
			result = finish_stream(out, c.status);
		}),
		    c.err);
		EXPECT_EQ(result, c.want);
		fclose(out);
		close(fds[0]);
	}
}

} // namespace
