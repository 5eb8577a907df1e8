// The pretty-name reader, on os-release fixtures.
#include <gtest/gtest.h>

#include <string>

#include "snapshot/system_info.h"
#include "testing/test_support.h"

namespace {

// The name read, or "" when the reader failed.
outcome
read_from(const std::string &text)
{
	char buffer[129];
	FILE *file = memory_stream(text);
	int result = read_pretty_name(file, buffer, sizeof buffer);
	fclose(file);
	return { result, result == 0 ? std::string(buffer) : std::string() };
}

const std::string prefix = "PRETTY_NAME=\"";

TEST(OsRelease, FindsTheQuotedPrettyName)
{
	const struct {
		std::string text;
		const char *name;
		const char *shows;
	} cases[] = {
		{ "NAME=\"X\"\n" + prefix + "X Y\"\nID=x\n", "X Y",
		    "usual file" },
		{ "ID=x\n" + prefix + "X Y\"", "X Y",
		    "last line, no line break" },
		{ prefix + "\"\n", "", "empty name stays empty" },
		{ prefix + "\n", "", "only the prefix" },
		{ prefix, "", "only the prefix, no line break" },
		{ prefix + "First\"\n" + prefix + "Second\"\n", "First",
		    "first match wins" },
		{ prefix + "A \"B\" \\n C\"\n", "A \"B\" \\n C",
		    "inner quotes and escapes kept" },
		{ prefix + "No closing quote\n", "No closing quote",
		    "a missing closing quote is not needed" },
		{ prefix + "X\"\"\n", "X\"", "only one quote removed" },
		{ prefix + "X\"\r\n", "X\"\r",
		    "line break removed, then quote" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.shows);
		outcome got = read_from(c.text);
		EXPECT_EQ(got.result, 0);
		EXPECT_EQ(got.out, c.name);
	}
}

TEST(OsRelease, FailsWithoutAQuotedPrettyName)
{
	const struct {
		std::string text;
		const char *shows;
	} cases[] = {
		{ "", "empty file" },
		{ "NAME=Debian\nPRETTY_NAME=Debian\n", "unquoted pretty name" },
		{ " PRETTY_NAME=\"X\"\n", "prefix not at the line start" },
		{ "PRETTY_NAME='X'\n", "single quotes" },
		{ "pretty_name=\"X\"\n", "lower case key" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.shows);
		EXPECT_EQ(read_from(c.text).result, 1);
	}
}

TEST(OsRelease, LongLinesArriveInPiecesOf128Bytes)
{
	// 115 characters of the value fit beside the 13-character prefix.
	std::string value(187, 'a');
	outcome got = read_from(prefix + value + "\"\n");
	EXPECT_EQ(got.result, 0);
	EXPECT_EQ(got.out, std::string(115, 'a'));

	// A quote that happens to be the 128th character is removed.
	got = read_from(prefix + std::string(114, 'b') + "\"" +
	    std::string(50, 'c') + "\"\n");
	EXPECT_EQ(got.out, std::string(114, 'b'));

	// The tail of a long line is tested as a line of its own.
	got = read_from(
	    "NAME=\"" + std::string(122, 'x') + prefix + "Tail\"\n");
	EXPECT_EQ(got.result, 0);
	EXPECT_EQ(got.out, "Tail");
}

} // namespace
