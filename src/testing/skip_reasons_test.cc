// The skip note: reasons read back from GoogleTest's XML reports, as
// GoogleTest 1.12 writes them, and grouped into one line each.
#include "testing/skip_reasons.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace {

// The reader looks only for "<testcase ", which neither wrapper element matches, so the fixed
// tests="1" need not agree with the number of cases passed in.
std::string
report(const std::string &cases)
{
	return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	       "<testsuites tests=\"1\" name=\"AllTests\">\n"
	       "  <testsuite name=\"S\" tests=\"1\">\n" +
	    cases + "  </testsuite>\n</testsuites>\n";
}

// The message is pasted in as it stands, so callers write it already escaped, with &#x0A; for a
// line break. As in a real report, classname follows name, and the reason is read from the message
// attribute, not from the CDATA text.
std::string
skipped(const std::string &suite, const std::string &name,
    const std::string &message)
{
	return "    <testcase name=\"" + name +
	    "\" file=\"a.cc\" line=\"2\" status=\"run\" result=\"skipped\" "
	    "time=\"0\" classname=\"" +
	    suite + "\">\n      <skipped message=\"" + message +
	    "\"><![CDATA[a.cc:2\n]]></skipped>\n    </testcase>\n";
}

// This element closes itself, so the reader must not look for a "</testcase>": it would find that
// of the next case and swallow a skip in between.
const char passed[] = "    <testcase name=\"Ran\" file=\"a.cc\" line=\"9\" "
		      "status=\"run\" result=\"completed\" time=\"0\" "
		      "classname=\"S\" />\n";
// The quoted "<skipped " is found in the body like a real one; only result="completed" keeps this
// case out.
const char failed[] =
    "    <testcase name=\"Broke\" file=\"a.cc\" line=\"5\" status=\"run\" "
    "result=\"completed\" time=\"0\" classname=\"S\">\n"
    "      <failure message=\"a.cc:6&#x0A;Expected: x\" type=\"\">"
    "<![CDATA[a.cc:6\nExpected: x <skipped message=\"no\">]]></failure>\n"
    "    </testcase>\n";

TEST(SkipNote, ReadsEachSkippedTestWithItsReason)
{
	const struct {
		std::string xml;
		std::vector<std::pair<std::string, std::string>> found;
		const char *what;
	} cases[] = {
		{ report(skipped("TestRoot", "Valgrind",
		      "src/t.cc:688&#x0A;no /usr/bin/valgrind")),
		    { { "TestRoot.Valgrind", "no /usr/bin/valgrind" } },
		    "the file and line dropped" },
		{ report(skipped("S", "T",
		      "a.cc:2&#x0A;no &quot;x&quot; &amp; &lt;y&gt; "
		      "&apos;z&apos;&#x0A;second line")),
		    { { "S.T", "no \"x\" & <y> 'z' second line" } },
		    "entities read, lines joined" },
		{ report(skipped("S", "T", "a.cc:2&#x0A;")),
		    { { "S.T", "no reason given" } }, "a bare GTEST_SKIP()" },
		{ report(skipped("S", "T",
		      "a.cc:2&#x0A;no root&#x0A;Google Test trace:&#x0A;"
		      "a.cc:1: 1000&#x0A;")),
		    { { "S.T", "no root" } }, "a SCOPED_TRACE left out" },
		{ report(std::string(passed) + failed), {},
		    "passed and failed tests, a failure quoting a skip" },
		{ report(std::string(failed) +
		      skipped("S", "A", "a:1&#x0A;one") + passed +
		      skipped("S", "B", "a:1&#x0A;two")),
		    { { "S.A", "one" }, { "S.B", "two" } },
		    "in the report's order among others" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// skipped_test has no operator==, so its fields are copied into pairs that EXPECT_EQ can
		// compare.
		std::vector<std::pair<std::string, std::string>> found;
		for (const auto &test : skipped_tests(c.xml))
			found.emplace_back(test.name, test.reason);
		EXPECT_EQ(found, c.found);
	}
}

TEST(SkipNote, GivesOneLinePerReasonOverEveryReport)
{
	temp_dir folder;
	const std::string unshare = "a:1&#x0A;end-to-end tests need unshare";
	// Written before A.One.xml, so that the order of creation differs from the order by name.
	folder.write("B.Two.xml", report(skipped("B", "Two", unshare)));
	folder.write("A.One.xml", report(skipped("A", "One", unshare)));
	folder.write("C.Valgrind.xml",
	    report(skipped("C", "Valgrind", "a:1&#x0A;no valgrind")));
	folder.write("D.Ran.xml", report(passed));
	folder.write("E.Three.xml", report(skipped("E", "Three", unshare)));
	// Not a report: ignored, though it reads like one.
	folder.write("notes.txt",
	    report(skipped("F", "Old", "a:1&#x0A;stale")));

	// Sorted by name, A.One comes first and opens the unshare group; B.Two and E.Three join it,
	// making 3. That line therefore precedes C.Valgrind's, though E.Three is read after it. A
	// group of one gives the test's name instead of a count.
	EXPECT_EQ(skip_note(folder.path()),
	    "glimra: 3 tests skipped: end-to-end tests need unshare\n"
	    "glimra: C.Valgrind skipped: no valgrind\n");
	// The folder is opened with an error_code, so a missing one yields no entries rather than an
	// exception.
	EXPECT_EQ(skip_note(folder.path() + "/missing"), "");
	EXPECT_EQ(skip_note(folder.mkdir("empty")), "");
}

} // namespace
