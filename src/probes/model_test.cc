// The model row: which file is read and what of its first line is shown.
#include "probes/probes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace {

// The pointers in paths borrow the text of files, so files must stay unchanged until print_model
// has returned; the lambda can hold both by reference because it runs before run returns.
outcome
run(const std::vector<std::string> &files)
{
	std::vector<const char *> paths;
	for (const auto &file : files)
		paths.push_back(file.c_str());
	return capture_outcome([&] {
		return print_model(paths.data(), paths.size());
	});
}

// The limit comes from print_model's 513-byte buffer, where fgets keeps one byte for the
// terminator. With 512 characters and a line break, the break stays unread, and strcspn stops at
// index 512, on the terminator itself.
TEST(Model, ShowsTheFirstLineUpTo512Characters)
{
	const std::string long_line(600, 'x');
	const struct {
		// A std::string keeps zero bytes only when built with a length: 17 is the 16 characters of
		// the model plus its zero byte.
		std::string bytes;
		std::string shown;
		const char *what;
	} cases[] = {
		{ "ThinkPad T480\n", "ThinkPad T480",
		    "DMI text ends in a line break" },
		{ std::string("Pine64 PinePhone\0", 17), "Pine64 PinePhone",
		    "device-tree text ends in a zero byte" },
		{ std::string("Board\0rest\n", 11), "Board",
		    "nothing after the zero byte" },
		{ "first\nsecond\n", "first", "only the first line" },
		{ "no line break", "no line break", "text up to the end" },
		{ "Model\r\n", "Model\r", "bytes kept as they are" },
		{ "Board  \n", "Board  ", "firmware's padding kept" },
		{ "\nModel\n", "", "empty first line: value colour only" },
		{ std::string(512, 'y') + "\n", std::string(512, 'y'),
		    "a line of exactly 512 characters" },
		{ long_line + "\n", long_line.substr(0, 512),
		    "a longer line is cut at 512" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		temp_dir dir;
		outcome r = run({ dir.write("model", c.bytes) });
		EXPECT_EQ(r.result, 0);
		EXPECT_EQ(r.out, std::string(value_colour) + c.shown);
	}
}

// Unlike an empty first line, where fgets still returns the line break, here fgets returns null,
// so not even the value colour is printed.
TEST(Model, AFileThatYieldsNoTextPrintsNothingAndSucceeds)
{
	temp_dir dir;
	std::string empty = dir.write("empty", "");
	std::string later = dir.write("later", "Later\n");
	// A directory opens for reading but fails the read, like an empty file.
	std::string folder = dir.mkdir("folder");

	for (const std::string &first : { empty, folder }) {
		SCOPED_TRACE(first);
		// The file that opened is the one shown; a later one is not tried.
		outcome r = run({ first, later });
		EXPECT_EQ(r.result, 0);
		EXPECT_EQ(r.out, "");
	}
}

TEST(Model, TakesTheFirstPathThatOpens)
{
	temp_dir dir;
	// Nothing creates this path, so fopen fails on it and the search moves on.
	std::string missing = dir.path() + "/missing";
	std::string name = dir.write("product_name", "Name\n");
	std::string version = dir.write("product_version", "Version\n");
	std::string tree = dir.write("model", std::string("Tree\0", 5));
	const struct {
		std::vector<std::string> paths;
		const char *shown;
	} cases[] = {
		{ { name, version, tree }, "Name" },
		{ { missing, version, tree }, "Version" },
		{ { missing, missing, tree }, "Tree" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.shown);
		outcome r = run(c.paths);
		EXPECT_EQ(r.result, 0);
		EXPECT_EQ(r.out, std::string(value_colour) + c.shown);
	}
}

TEST(Model, FailsWhenNoPathOpens)
{
	temp_dir dir;
	std::string missing = dir.path() + "/missing";

	outcome r = run({ missing, missing + "2", missing + "3" });
	// The result is what tells this case from an empty file, which prints nothing too but returns
	// 0.
	EXPECT_EQ(r.result, 1);
	EXPECT_EQ(r.out, "");
}

} // namespace
