// Reads the skips back from GoogleTest's XML reports. Only the few
// attributes it writes for a test case are read, not XML at large: the
// reports are GoogleTest's own, one test case per element.
#include "testing/skip_reasons.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "testing/test_support.h"

namespace {

// GoogleTest escapes attribute text as &amp; &lt; &gt; &quot; &apos; and
// line breaks and tabs as &#x0A; &#x09; (a number in hex).
std::string
unescaped(const std::string &text)
{
	static const std::pair<const char *, char> named[] = {
		{ "&amp;", '&' },
		{ "&lt;", '<' },
		{ "&gt;", '>' },
		{ "&quot;", '"' },
		{ "&apos;", '\'' },
	};
	std::string out;
	for (size_t i = 0; i < text.size();) {
		if (text.compare(i, 3, "&#x") == 0) {
			size_t end = text.find(';', i);
			if (end != std::string::npos) {
				out += static_cast<char>(
				    strtol(text.substr(i + 3, end - i - 3)
					       .c_str(),
					nullptr, 16));
				i = end + 1;
				continue;
			}
		}
		bool replaced = false;
		for (const auto &[entity, ch] : named) {
			std::string_view e(entity);
			if (text.compare(i, e.size(), e) == 0) {
				out += ch;
				i += e.size();
				replaced = true;
				break;
			}
		}
		if (!replaced)
			out += text[i++];
	}
	return out;
}

// The value of the attribute name="..." within tag, "" when absent. The
// space before it keeps name from matching classname.
std::string
attribute(const std::string &tag, const std::string &name)
{
	std::string key = " " + name + "=\"";
	size_t start = tag.find(key);
	if (start == std::string::npos)
		return "";
	start += key.size();
	size_t end = tag.find('"', start);
	return unescaped(tag.substr(start, end - start));
}

// The message without its first line, "file:line", and without the
// scoped traces GoogleTest adds at its end, the rest on one line.
std::string
reason_of(const std::string &message)
{
	size_t start = message.find('\n');
	std::string text = start == std::string::npos
	    ? ""
	    : message.substr(start + 1);
	text = text.substr(0, text.find("Google Test trace:"));
	std::replace(text.begin(), text.end(), '\n', ' ');
	size_t first = text.find_first_not_of(' ');
	if (first == std::string::npos)
		return "no reason given";
	size_t last = text.find_last_not_of(' ');
	return text.substr(first, last - first + 1);
}

// A report that cannot be read says nothing skipped.
std::string
report_text(const std::filesystem::path &path)
{
	try {
		return read_file(path.string());
	} catch (const std::runtime_error &) {
		return "";
	}
}

} // namespace

std::vector<skipped_test>
skipped_tests(const std::string &xml)
{
	std::vector<skipped_test> found;
	size_t at = 0;
	while ((at = xml.find("<testcase ", at)) != std::string::npos) {
		size_t tag_end = xml.find('>', at);
		if (tag_end == std::string::npos)
			break;
		std::string tag = xml.substr(at, tag_end - at);
		// A test case without children ("<testcase ... />") passed.
		size_t end = tag.ends_with("/")
		    ? tag_end
		    : xml.find("</testcase>", tag_end);
		if (end == std::string::npos)
			break;
		std::string body = xml.substr(tag_end, end - tag_end);
		at = end;
		// A failure's text may quote anything; only the result says.
		size_t skipped = body.find("<skipped ");
		if (attribute(tag, "result") != "skipped" ||
		    skipped == std::string::npos)
			continue;
		std::string skip_tag = body.substr(skipped,
		    body.find('>', skipped) - skipped);
		found.push_back({ attribute(tag, "classname") + "." +
			attribute(tag, "name"),
		    reason_of(attribute(skip_tag, "message")) });
	}
	return found;
}

std::string
skip_note(const std::string &folder)
{
	std::error_code error;
	std::vector<std::filesystem::path> reports;
	for (const auto &entry :
	    std::filesystem::directory_iterator(folder, error))
		if (entry.path().extension() == ".xml")
			reports.push_back(entry.path());
	std::sort(reports.begin(), reports.end());

	// Reasons in the order they first come, each with its tests.
	std::vector<std::pair<std::string, std::vector<std::string>>> groups;
	for (const auto &report : reports)
		for (auto &test : skipped_tests(report_text(report))) {
			auto group = std::find_if(groups.begin(), groups.end(),
			    [&](const auto &g) {
				    return g.first == test.reason;
			    });
			if (group == groups.end())
				group = groups.insert(groups.end(),
				    { test.reason, {} });
			group->second.push_back(test.name);
		}

	std::ostringstream note;
	for (const auto &[reason, tests] : groups) {
		note << "glimra: ";
		if (tests.size() == 1)
			note << tests.front();
		else
			note << tests.size() << " tests";
		note << " skipped: " << reason << "\n";
	}
	return note.str();
}
