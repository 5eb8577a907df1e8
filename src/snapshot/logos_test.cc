// Holds every logo to the shape the report relies on, read from the bytes of
// its lines: entries, widths, blank entries, margin, characters and the
// columns where its colours change.
#include "snapshot/logos.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Compares the logo arrays with a table of shapes written by hand. parse_line splits a raw line
// into the text a terminal shows and the colour sequences with their columns, and the tests that
// walk the logos work from that split. is_drawing sets blank entries apart from drawing lines, and
// the colour rules number just the drawing lines. The colour test turns the table and the arrays
// into two sets of line, column and bytes, then reports what either side has alone. The last test
// feeds literal lines to visible_columns and lines_are_width instead.
const std::string red = "\033[31m";
const std::string green = "\033[32m";
const std::string yellow = "\033[33m";
const std::string blue = "\033[34m";
const std::string cyan = "\033[36m";
const std::string bold_red = "\033[1;31m";
const std::string bold_green = "\033[1;32m";
const std::string bold_yellow = "\033[1;33m";
const std::string bold_blue = "\033[1;34m";
const std::string bold_cyan = "\033[1;36m";
const std::string bold_white = "\033[1;37m";
const std::string colour_reset = "\033[0m";

// A colour sequence placed before the given visible column (1-based) of
// every drawing line from first to last (1-based, blank entries not
// counted). A column one past the width is the end of the line.
struct colour_rule {
	size_t first_line;
	size_t last_line;
	size_t column;
	std::string sequence;
};

// One row of the table. Apart from lines, the fields are typed in by hand, so a changed logo fails
// until its row is changed with it.
struct logo_shape {
	const char *name;
	std::vector<std::string> lines; // taken from the logo's own array
	// Must equal the length of layout as well, since layout decides which entries count as drawing
	// lines.
	size_t entries;
	size_t width;
	std::string layout; // one letter per entry: 'b' blank, 'd' drawing
	size_t margin; // narrowest run of trailing spaces on a drawing line
	bool ends_with_reset;
	std::vector<colour_rule> colours; // every sequence the logo holds
};

// Takes the array by reference so that count is deduced from its type. A pointer parameter would
// lose the length, and the check of entries needs the real one.
template <size_t count>
std::vector<std::string>
entries_of(const char *const (&logo)[count])
{
	return std::vector<std::string>(logo, logo + count);
}

// Built on the first call and kept for the rest of the run, so references and pointers into the
// table stay valid after the call returns.
const std::vector<logo_shape> &
logo_shapes()
{
	// clang-format off
	static const std::vector<logo_shape> shapes = {
		{ "logo_debian", entries_of(logo_debian), 8, 13, "bddddddb", 4, false,
		    { { 1, 6, 1, red } } },
		{ "logo_void", entries_of(logo_void), 8, 16, "bddddddb", 3, false,
		    { { 1, 6, 1, green },
		      { 1, 1, 4, cyan }, { 2, 2, 5, cyan }, { 3, 3, 6, cyan },
		      { 4, 4, 7, cyan }, { 5, 5, 9, cyan }, { 6, 6, 10, cyan } } },
		{ "logo_alpine", entries_of(logo_alpine), 8, 15, "bddddddb", 2, false,
		    { { 1, 6, 1, blue } } },
		{ "logo_arch", entries_of(logo_arch), 9, 17, "bdddddddb", 3, false,
		    { { 1, 4, 1, bold_blue }, { 5, 7, 1, bold_white } } },
		{ "logo_android", entries_of(logo_android), 8, 22, "bddddddb", 3, false,
		    { { 1, 6, 1, green } } },
		{ "logo_openbsd", entries_of(logo_openbsd), 9, 17, "bdddddddb", 2, false,
		    { { 1, 7, 1, bold_yellow },
		      { 4, 4, 11, colour_reset }, { 4, 4, 14, bold_yellow } } },
		{ "logo_manana", entries_of(logo_manana), 16, 32, "dddddddddddddddd", 3, true,
		    { { 1, 16, 1, bold_green }, { 1, 16, 33, colour_reset },
		      { 3, 6, 16, bold_red },
		      { 3, 3, 22, bold_green }, { 4, 4, 22, bold_green },
		      { 5, 5, 21, bold_green }, { 6, 6, 19, bold_green } } },
		{ "logo_ubuntu", entries_of(logo_ubuntu), 8, 15, "bddddddb", 4, false,
		    { { 1, 6, 1, bold_yellow } } },
		{ "logo_mint", entries_of(logo_mint), 9, 20, "bdddddddb", 3, false,
		    { { 1, 7, 1, bold_green } } },
		{ "logo_linux", entries_of(logo_linux), 8, 14, "dddddddb", 4, false,
		    { { 1, 5, 1, bold_cyan }, { 7, 7, 1, bold_cyan },
		      { 6, 6, 1, yellow }, { 6, 6, 2, bold_cyan },
		      { 2, 2, 5, colour_reset }, { 2, 2, 7, bold_cyan },
		      { 4, 4, 5, colour_reset }, { 4, 4, 7, bold_cyan },
		      { 5, 6, 4, colour_reset }, { 5, 6, 8, bold_cyan },
		      { 3, 3, 5, yellow }, { 3, 3, 8, bold_cyan },
		      { 7, 7, 8, yellow } } },
	};
	// clang-format on
	return shapes;
}

// Escape bytes written as the source writes them, so a message shows them.
std::string
escaped(const std::string &bytes)
{
	std::string out;

	// Rewrites the escape byte alone; other bytes pass through as they are.
	for (char c : bytes)
		out += c == '\033' ? std::string("\\033") : std::string(1, c);
	return "\"" + out + "\"";
}

struct parsed_line {
	std::string text; // what the terminal shows
	std::vector<std::pair<size_t, std::string>> sequences; // column, bytes
	std::vector<std::string> faults; // escapes that are no colour sequence
};

// Walks the bytes once. For "\033[31mab" the sequence is recorded at column 1, since no text came
// before it, and the text is "ab". The bytes of a sequence never reach text, so text.size() + 1 is
// the next visible column.
parsed_line
parse_line(const std::string &line)
{
	parsed_line parsed;

	for (size_t i = 0; i < line.size();) {
		if (line[i] != '\033') {
			parsed.text += line[i++];
			continue;
		}
		// Finds the byte that closes the sequence. In "\033[1;34m" the search starts at index 2,
		// passes digits and semicolon, and stops at index 6, the 'm'.
		size_t end = i + 1;
		if (end < line.size() && line[end] == '[')
			end = line.find_first_not_of("0123456789;", end + 1);
		// The bounds test comes first: it covers an escape at the end of the line and the npos of
		// a sequence that never closes, so the two reads after it stay in range. The '[' test is
		// still needed, because in "\033m" end already stands on an 'm'.
		if (end >= line.size() || line[i + 1] != '[' ||
		    line[end] != 'm') {
			parsed.faults.push_back("an escape that is no colour "
						"sequence before column " +
			    std::to_string(parsed.text.size() + 1));
			// Steps over the escape byte alone, so the bytes after it count as text and the loop
			// still moves forward.
			i++;
			continue;
		}
		parsed.sequences.emplace_back(parsed.text.size() + 1,
		    line.substr(i, end + 1 - i));
		i = end + 1;
	}
	return parsed;
}

// An entry past the end of layout counts as not drawing, so a surplus entry is held to the blank
// rule and layout is never read out of range.
bool
is_drawing(const logo_shape &shape, size_t entry)
{
	return entry < shape.layout.size() && shape.layout[entry] == 'd';
}

// Names an entry the way a reader counts it: its place in the array and,
// for a drawing line, its place among the drawing lines.
std::string
where(const logo_shape &shape, size_t entry)
{
	std::string place = std::string(shape.name) + " entry " +
	    std::to_string(entry + 1);
	if (is_drawing(shape, entry)) {
		size_t drawing = 0;
		for (size_t i = 0; i <= entry; i++)
			drawing += shape.layout[i] == 'd';
		place += " (drawing line " + std::to_string(drawing) + ")";
	}
	return place;
}

// For "ab  " the last other character is at index 1, which gives 4 - 1 - 1 = 2. Text of nothing
// but spaces has no such index and counts in full.
size_t
trailing_spaces(const std::string &text)
{
	size_t last = text.find_last_not_of(' ');
	return last == std::string::npos ? text.size() : text.size() - last - 1;
}

using colour_switch =
    std::tuple<size_t, size_t, std::string>; // line, column, bytes

std::set<colour_switch>
expected_switches(const logo_shape &shape)
{
	std::set<colour_switch> expected;

	for (const colour_rule &rule : shape.colours)
		for (size_t line = rule.first_line; line <= rule.last_line;
		     line++)
			expected.insert({ line, rule.column, rule.sequence });
	return expected;
}

std::set<colour_switch>
actual_switches(const logo_shape &shape)
{
	std::set<colour_switch> actual;
	size_t drawing = 0;

	for (size_t entry = 0; entry < shape.lines.size(); entry++) {
		if (!is_drawing(shape, entry))
			continue;
		// Counted up before use, so the first drawing line is 1, as in the rules. Numbering by
		// entry would shift the logos that open with a blank.
		drawing++;
		for (const auto &[column, bytes] :
		    parse_line(shape.lines[entry]).sequences)
			actual.insert({ drawing, column, bytes });
	}
	return actual;
}

bool
ends_with(const std::string &text, const std::string &tail)
{
	return text.size() >= tail.size() &&
	    text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Logos, EveryLogoKeepsItsShape)
{
	for (const logo_shape &shape : logo_shapes()) {
		SCOPED_TRACE(shape.name);
		EXPECT_EQ(shape.lines.size(), shape.entries)
		    << shape.name << " has the wrong number of entries";

		// The width is the largest margin a line of the right size can have, so the first drawing
		// line replaces it or ties with it.
		size_t narrowest = shape.width;
		std::string narrowest_lines;
		for (size_t entry = 0; entry < shape.lines.size(); entry++) {
			const std::string &raw = shape.lines[entry];
			const std::string text = parse_line(raw).text;
			// Counts bytes, which equal columns as long as the text is printable ASCII; the next
			// test holds the logos to that.
			EXPECT_EQ(text.size(), shape.width)
			    << where(shape, entry) << " is " << text.size()
			    << " columns wide, not " << shape.width << ": \""
			    << text << "\"";
			if (!is_drawing(shape, entry)) {
				// Looks at the raw bytes, because an escape on a blank entry would already be gone
				// from text.
				EXPECT_TRUE(raw.find_first_not_of(' ') ==
				    std::string::npos)
				    << where(shape, entry)
				    << " should be blank "
				       "(spaces only, no escape) but holds "
				    << escaped(raw);
				continue;
			}
			EXPECT_FALSE(
			    text.find_first_not_of(' ') == std::string::npos)
			    << where(shape, entry)
			    << " should be a drawing line "
			       "but shows only spaces";
			const size_t margin = trailing_spaces(text);
			// A floor for each drawing line, apart from the exact narrowest margin the table
			// records for the logo.
			EXPECT_GE(margin, 2u)
			    << where(shape, entry) << " leaves only " << margin
			    << " column(s) before the label: \"" << text
			    << "\"";
			// A narrower line drops the ones gathered so far and a tie joins them. Margins 5, 4, 4
			// end with narrowest 4 and the last two lines in the message.
			if (margin < narrowest)
				narrowest_lines.clear();
			if (margin <= narrowest) {
				narrowest = margin;
				narrowest_lines += "\n  " +
				    where(shape, entry) + ": \"" + text + "\"";
			}
		}
		EXPECT_EQ(narrowest, shape.margin)
		    << shape.name << ": the narrowest right margin is "
		    << narrowest << " column(s), not " << shape.margin << ", on"
		    << narrowest_lines;
	}
}

TEST(Logos, OnlyPrintableAsciiShowsBetweenColourSequences)
{
	for (const logo_shape &shape : logo_shapes()) {
		SCOPED_TRACE(shape.name);
		for (size_t entry = 0; entry < shape.lines.size(); entry++) {
			const parsed_line parsed = parse_line(
			    shape.lines[entry]);
			for (const std::string &fault : parsed.faults)
				ADD_FAILURE()
				    << where(shape, entry) << " holds " << fault
				    << ": " << escaped(shape.lines[entry]);
			for (size_t i = 0; i < parsed.text.size(); i++) {
				// Where char is signed, a byte above 127 would be negative; the cast makes the
				// message show its value from 0 to 255.
				const unsigned char c =
				    static_cast<unsigned char>(parsed.text[i]);
				EXPECT_TRUE(c >= 32 && c <= 126)
				    << where(shape, entry) << " shows byte "
				    << int{ c } << " at column " << i + 1;
			}
		}
	}
}

TEST(Logos, ColoursChangeExactlyWhereEachLogoSaysSo)
{
	for (const logo_shape &shape : logo_shapes()) {
		SCOPED_TRACE(shape.name);
		for (size_t entry = 0; entry < shape.lines.size(); entry++) {
			if (!is_drawing(shape, entry))
				continue;
			const std::string &raw = shape.lines[entry];
			// In a report the accent, label, value and a reset follow each logo line, so a line
			// can't count on the colour of the one above it.
			EXPECT_TRUE(!raw.empty() && raw[0] == '\033')
			    << where(shape, entry)
			    << " does not begin with its "
			       "own colour sequence: "
			    << escaped(raw);
			// Compares two booleans, so a reset that is missing and one that is not wanted both
			// fail.
			EXPECT_EQ(ends_with(raw, colour_reset),
			    shape.ends_with_reset)
			    << where(shape, entry)
			    << (shape.ends_with_reset ? " does not end"
						      : " ends")
			    << " with a reset: " << escaped(raw);
		}

		const std::set<colour_switch> expected = expected_switches(
		    shape);
		const std::set<colour_switch> actual = actual_switches(shape);
		// Affects just the wording of a failure: a known sequence in the wrong place reads
		// differently from one the logo has no rule for.
		std::set<std::string> allowed;
		for (const colour_rule &rule : shape.colours)
			allowed.insert(rule.sequence);
		// A sequence that moved is reported twice, once as lacking at its old column and once, by
		// the loop below, as present at the new one.
		for (const auto &[line, column, bytes] : expected)
			if (!actual.count({ line, column, bytes }))
				ADD_FAILURE()
				    << shape.name << " drawing line " << line
				    << " lacks " << escaped(bytes)
				    << " before column " << column;
		for (const auto &[line, column, bytes] : actual)
			if (!expected.count({ line, column, bytes }))
				ADD_FAILURE()
				    << shape.name << " drawing line " << line
				    << " has " << escaped(bytes)
				    << " before column " << column
				    << (allowed.count(bytes)
					       ? " where no colour changes"
					       : ", a sequence it never uses");
	}
}

TEST(Logos, MananaIsDrawnInItsOwnCharactersWithOneHash)
{
	const logo_shape *manana = nullptr;
	for (const logo_shape &shape : logo_shapes())
		if (std::string(shape.name) == "logo_manana")
			manana = &shape;
	// Fatal, unlike the checks around it, because the next line dereferences the pointer.
	ASSERT_NE(manana, nullptr);
	const logo_shape &shape = *manana;

	size_t hashes = 0;
	for (size_t entry = 0; entry < shape.lines.size(); entry++) {
		const std::string text = parse_line(shape.lines[entry]).text;
		const size_t stray = text.find_first_not_of(" *+=:-.#");
		if (stray != std::string::npos)
			ADD_FAILURE()
			    << where(shape, entry) << " draws with '"
			    << text[stray] << "' at column " << stray + 1;
		for (char c : text)
			hashes += c == '#';
	}
	EXPECT_EQ(hashes, 1u) << "logo_manana holds " << hashes << " '#'";
}

TEST(Logos, WidthCheckCountsOnlyColumnsOutsideColourSequences)
{
	const struct {
		const char *line;
		size_t columns;
	} cases[] = {
		{ "", 0 },	     // nothing to show
		{ "    ", 4 },	     // spaces take their columns
		{ "\033[1;34m", 0 }, // a sequence alone takes none
		{ "\033[31m"
		  "ab",
		    2 }, // a leading colour
		{ "a"
		  "\033[0m"
		  "b"
		  "\033[1;31m",
		    2 }, // inside and at the end
		{ "\033[33m"
		  "m"
		  "\033[1;36m"
		  "m",
		    2 }, // an "m" outside a sequence counts
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(escaped(c.line));
		EXPECT_EQ(visible_columns(c.line), c.columns);
	}

	const char *const even[] = { "\033[32m"
				     "ab ",
		"   " };
	const char *const uneven[] = { "\033[32m"
				       "ab ",
		"  " };
	// Both entries show three columns, the first despite its colour sequence. Width 2 must fail
	// although the entries agree with each other, and in uneven the first entry fits but the
	// second shows two, so one good line is not enough.
	EXPECT_TRUE(lines_are_width(even, 3));
	EXPECT_FALSE(lines_are_width(even, 2));
	EXPECT_FALSE(lines_are_width(uneven, 3));
}

} // namespace
