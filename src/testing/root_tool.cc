// A tool for the scripts that need a throwaway root (bench/run,
// docs/render.sh), never installed: lays the harness's root, copies a
// fixture folder into it and runs one command there, so that every root
// is laid by test_root.h alone.
//
//	root_tool [-T] [-H HOST] [-u UID:GID] [-t SECONDS] [-w WRAPPER]
//	    [-e NAME=VALUE]... FIXTURE COMMAND [ARG...]
//	root_tool -s FOLDER
//
// FIXTURE's folders, files and links land at the same paths in the root,
// which also holds the built program as /glimra. -T gives the command a
// terminal as standard output, -H a host name, -u a user (real root
// only), -t an uptime, -w words put before COMMAND, as a wrapper such as
// valgrind (split at spaces); each -e sets a variable, and without one the
// environment is the harness's default. The command's standard output and
// error become ours, in that order, and its status ours (128 + the signal
// that ended it); 125 says the root could not be laid or run, 2 a bad
// command line. -s alone lays in FOLDER only the skeleton every root
// starts from (a folder for each host folder a run binds, the links a
// merged /usr makes, /dev and /tmp) and leaves it there, for a script
// that binds the host's folders itself, such as .ci/chroot.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_root.h"
#include "testing/test_root_internal.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void
usage()
{
	fputs("usage: root_tool [-T] [-H host] [-u uid:gid] [-t seconds] "
	      "[-w wrapper] [-e name=value]... fixture command [arg...]\n"
	      "       root_tool -s folder\n",
	    stderr);
	exit(2);
}

// The decimal number that text starts with, up to stop, which must follow
// it; a bad command line otherwise.
unsigned long
number_of(const char *text, char stop, const char **after = nullptr)
{
	char *end;

	errno = 0;
	unsigned long number = strtoul(text, &end, 10);
	if (end == text || *end != stop || errno != 0 || *text == '-')
		usage();
	if (after)
		*after = end + 1;
	return number;
}

std::vector<std::string>
words_of(const char *text)
{
	std::vector<std::string> words;
	std::istringstream in(text);

	for (std::string word; in >> word;)
		words.push_back(word);
	return words;
}

// Folders first, as the walk meets them, so each file finds its parent.
void
copy_fixture(const test_root &root, const fs::path &fixture)
{
	for (const auto &entry : fs::recursive_directory_iterator(fixture)) {
		std::string path = entry.path().lexically_relative(fixture);
		auto mode = static_cast<mode_t>(
		    fs::symlink_status(entry.path()).permissions() &
		    fs::perms::mask);
		if (entry.is_symlink()) {
			root.symlink(fs::read_symlink(entry.path()), path);
		} else if (entry.is_directory()) {
			root.mkdir(path, mode);
		} else {
			fs::copy_file(entry.path(), root.host_path(path),
			    fs::copy_options::overwrite_existing);
			fs::permissions(root.host_path(path),
			    static_cast<fs::perms>(mode));
		}
	}
}

int
lay_skeleton_in(const char *folder)
{
	try {
		test_root_detail::make_dir(folder, 0755);
		test_root_detail::lay_skeleton(folder);
	} catch (const std::exception &e) {
		fprintf(stderr, "root_tool: %s\n", e.what());
		return 125;
	}
	return 0;
}

bool
write_all(const std::string &bytes, FILE *stream)
{
	return fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
	    fflush(stream) == 0;
}

} // namespace

int
main(int argc, char **argv)
{
	run_options options;
	options.wrapper.emplace();
	std::vector<std::string> env;
	int option;

	const char *skeleton = nullptr;

	// "+": the command's own options are not ours.
	while ((option = getopt(argc, argv, "+H:Te:s:t:u:w:")) != -1) {
		switch (option) {
		case 'H':
			options.host_name = optarg;
			break;
		case 'T':
			options.out = stdout_to::terminal;
			break;
		case 'e':
			env.push_back(optarg);
			break;
		case 's':
			skeleton = optarg;
			break;
		case 't':
			options.uptime = static_cast<int64_t>(
			    number_of(optarg, '\0'));
			break;
		case 'u': {
			const char *gid;
			options.uid = static_cast<uid_t>(
			    number_of(optarg, ':', &gid));
			options.gid = static_cast<gid_t>(number_of(gid, '\0'));
			break;
		}
		case 'w':
			options.wrapper = words_of(optarg);
			break;
		default:
			usage();
		}
	}
	if (skeleton) {
		if (argc != 3)
			usage();
		return lay_skeleton_in(skeleton);
	}
	if (argc - optind < 2)
		usage();
	if (!env.empty())
		options.env = env;
	options.argv.assign(argv + optind + 1, argv + argc);

	run_result result;
	try {
		test_root root(test_root::bare);
		copy_fixture(root, argv[optind]);
		result = root.run(options);
	} catch (const std::exception &e) {
		fprintf(stderr, "root_tool: %s\n", e.what());
		return 125;
	}
	if (!write_all(result.out, stdout) || !write_all(result.err, stderr))
		return 125;
	return result.term_signal ? 128 + result.term_signal : result.exit_code;
}
