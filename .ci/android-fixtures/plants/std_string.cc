// Must not link: a std::string needs the C++ runtime, which the stub libc.so
// does not hold and glimra does not ship.
#include <string>

int
main(int argc, char **argv)
{
	std::string name(argv[argc - 1]);

	return static_cast<int>(name.size());
}
