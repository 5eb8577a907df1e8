// The first-line copy of a command's output, on small shell pipelines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "probes/probes.h"
#include "testing/test_support.h"

namespace {

outcome
run(const char *command)
{
	return capture_outcome([&] {
		return print_command_line(command);
	});
}

TEST(CommandLine, CopiesTheFirstLineByteForByte)
{
	const struct {
		const char *command;
		std::string shown;
	} cases[] = {
		{ "printf '42\\nsecond\\n'", "42" },
		{ "printf 'no line break'", "no line break" },
		{ "printf '\\nlater'", "" },	     // empty first line
		{ "printf 'a\\000b\\n'", "a" },	     // a zero byte ends it
		{ "printf '\\000b\\n'", "" },	     // even as the first byte
		{ "printf 'grp\\nx\\000y'", "grp" }, // past the break: ignored
		// A break that is the last byte of one read ends the line: the
		// row does not go on to the next read.
		{ "printf 'root\\n'; sleep 0.1; printf more", "root" },
		{ "printf '\\377x\\n'", "\377x" }, // 255 is an ordinary byte
		{ "printf 'a\\rb\\n'", "a\rb" },
		{ "printf '   5  \\n'", "   5  " },
		{ "true", "" }, // nothing written is still a success
		{ "echo complaint >&2", "" }, // standard error is not read
		{ "exit 3", "" },	      // exit status ignored
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.command);
		outcome got = run(c.command);
		EXPECT_EQ(got.result, 0);
		EXPECT_EQ(got.out, value_colour + c.shown);
	}
}

TEST(CommandLine, HasNoLengthLimit)
{
	const struct {
		const char *command;
		std::string shown;
	} cases[] = {
		{ "head -c 100000 /dev/zero | tr '\\0' x; echo; echo next",
		    std::string(100000, 'x') },
		// Stops exactly where the line ends, across read boundaries.
		{ "head -c 65536 /dev/zero | tr '\\0' y; echo; echo next",
		    std::string(65536, 'y') },
		{ "head -c 70000 /dev/zero | tr '\\0' z; printf "
		  "'\\000after\\n'",
		    std::string(70000, 'z') },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.command);
		outcome got = run(c.command);
		EXPECT_EQ(got.result, 0);
		EXPECT_EQ(got.out, value_colour + c.shown);
	}
}

TEST(CommandLine, LeavesStandardErrorToTheCommand)
{
	const struct {
		const char *command;
		std::string shown;
		std::string err;
	} cases[] = {
		{ "echo complaint >&2", "", "complaint\n" }, // nothing else
		{ "printf 'warn\\n' >&2; printf '12\\nmore\\n'; echo late >&2",
		    "12", "warn\nlate\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.command);
		outcome got{};
		std::string err = capture_stderr([&] {
			got = run(c.command);
		});
		EXPECT_EQ(got.result, 0);
		EXPECT_EQ(got.out, value_colour + c.shown);
		EXPECT_EQ(err, c.err);
	}
}

TEST(CommandLine, NoCommandShowsNothing)
{
	outcome got = run(nullptr);
	EXPECT_EQ(got.result, 1);
	EXPECT_EQ(got.out, "");
}

TEST(CommandLine, RunsInTheWorkingDirectory)
{
	cwd_guard cwd;
	temp_dir dir;
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	std::string here = std::filesystem::current_path().string();
	EXPECT_EQ(run("pwd").out, value_colour + here);
}

TEST(CommandLine, RowsTakeTheirCommandFromTheirSource)
{
	system_info info{};
	info.package_command = "echo 7 packages";
	std::string out = capture_stdout([&] {
		EXPECT_EQ(row_packages({ " pkgs ", "echo wrong" }, info), 0);
		EXPECT_EQ(row_command({ " Id's ", "echo group" }, info), 0);
	});
	EXPECT_EQ(out,
	    std::string(value_colour) + "7 packages" + value_colour + "group");
}

} // namespace
