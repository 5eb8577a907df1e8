// The layout: logo cells, filler and tail beside the fourteen rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/info_row.h"
#include "testing/test_support.h"

namespace {

std::vector<std::string>
lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	size_t end;
	while ((end = text.find('\n', start)) != std::string::npos) {
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	lines.push_back(text.substr(start));
	return lines;
}

bool
starts_with(const std::string &text, const std::string &start)
{
	return text.compare(0, start.size(), start) == 0;
}

// What logo entry number entry shows: "<entry>". Appended in order, as
// g++ 12 at -O3 takes the insert that "<" + std::string makes for a copy
// that may overlap (-Wrestrict), though it cannot.
std::string
entry_mark(size_t entry)
{
	std::string mark = "<";
	mark += std::to_string(entry);
	mark += '>';
	return mark;
}

// A logo whose entries name themselves, so each cell shows where it came from.
struct marked_logo {
	explicit marked_logo(size_t count)
	{
		for (size_t i = 0; i < count; ++i)
			names.push_back(entry_mark(i));
		for (const std::string &name : names)
			lines.push_back(name.c_str());
	}
	std::vector<std::string> names;
	std::vector<const char *> lines;
};

system_info
info_with(const marked_logo &logo)
{
	system_info info{};
	snprintf(info.distro_name, sizeof info.distro_name, "Name");
	info.accent_colour = "\033[9m";
	info.logo_line_count = logo.lines.size();
	info.logo_lines = logo.lines.data();
	info.package_command = nullptr;
	return info;
}

TEST(Report, LogoEntriesSitBesideRowsThenTheFillerThenTheTail)
{
	const struct {
		size_t entries;
		std::vector<size_t> cells; // logo entry on each printed line
	} cases[] = {
		{ 8, { 0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7 } },
		{ 9, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8 } },
		// One entry past the rows: the filler is never shown.
		{ 15, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 } },
		// Two past: the entry before the filler gets a line of its own.
		{ 16, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } },
		{ 18,
		    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
			16 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.entries);
		marked_logo logo(c.entries);
		system_info info = info_with(logo);
		std::vector<std::string> lines = lines_of(capture_stdout([&] {
			print_report(info, false);
		}));
		ASSERT_EQ(lines.size(), c.cells.size() + 1);
		EXPECT_EQ(lines.back(), ""); // every line ends in a line break
		for (size_t i = 0; i < c.cells.size(); ++i) {
			SCOPED_TRACE(i);
			std::string cell = entry_mark(c.cells[i]);
			if (i < 14) {
				EXPECT_TRUE(starts_with(lines[i],
				    cell + "\033[9m" + info_rows[i].label))
				    << lines[i];
				EXPECT_TRUE(lines[i].ends_with(reset))
				    << lines[i];
			} else {
				EXPECT_EQ(lines[i],
				    cell); // tail: no label, no reset
			}
		}
	}
}

TEST(Report, WithoutLogoLinesStartWithTheAccent)
{
	marked_logo logo(16);
	system_info info = info_with(logo);
	std::vector<std::string> lines = lines_of(capture_stdout([&] {
		print_report(info, true);
	}));
	ASSERT_EQ(lines.size(), 15u); // the tail prints nothing either
	for (size_t i = 0; i < 14; ++i)
		EXPECT_TRUE(starts_with(lines[i],
		    std::string("\033[9m") + info_rows[i].label))
		    << lines[i];
}

TEST(Report, SnapshotAndFixedRowsShowTheirValues)
{
	marked_logo logo(8);
	system_info info = info_with(logo);
	snprintf(info.uts.release, sizeof info.uts.release, "6.1.0-test");
	snprintf(info.uts.machine, sizeof info.uts.machine, "aarch64");
	std::vector<std::string> lines = lines_of(capture_stdout([&] {
		print_report(info, true);
	}));
	ASSERT_EQ(lines.size(), 15u);
	const std::string v = value_colour;
	const std::string a = "\033[9m";
	EXPECT_EQ(lines[0], a + "   os " + v + "Name" + reset);
	EXPECT_EQ(lines[1], a + "   kr " + v + "6.1.0-test" + reset);
	EXPECT_EQ(lines[4], a + " arch " + v + "aarch64" + reset);
	// No package command: the row says so.
	EXPECT_EQ(lines[6], a + " pkgs " + v + "none" + reset);
	EXPECT_EQ(lines[10], a + "  AVG " + v + "none" + reset);
	EXPECT_EQ(lines[11], a + "      " + reset);
	EXPECT_EQ(lines[13],
	    a +
		" \033[31m<> \033[32m<> \033[33m<> \033[34m<> "
		"\033[35m<> \033[36m<>\033[0m" +
		reset);
}

} // namespace
