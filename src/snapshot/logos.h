// The ten distribution logos set beside the report, each an array of lines
// of one visible width, with the compiler checking every logo's shape.
#pragma once

#include <stddef.h>

#include <iterator>

// Terminal columns of one logo line: every byte outside the ESC [ ... m
// colour sequences, which take no room on the screen.
constexpr size_t
visible_columns(const char *line)
{
	size_t columns = 0;

	while (*line != '\0') {
		if (*line == '\033') {
			while (*line != '\0' && *line != 'm')
				line++;
			if (*line == 'm')
				line++;
			continue;
		}
		columns++;
		line++;
	}
	return columns;
}

// The labels of the report line up only if every line of a logo, blank
// entries included, takes the same number of columns.
template <size_t count>
constexpr bool
lines_are_width(const char *const (&lines)[count], size_t width)
{
	for (const char *line : lines)
		if (visible_columns(line) != width)
			return false;
	return true;
}

// clang-format off

// A swirl.
inline constexpr const char *logo_debian[] = {
	"             ",
	"\033[31m" "  _____      ",
	"\033[31m" R"( /  __ \     )",
	"\033[31m" "|  /    |    ",
	"\033[31m" R"(|  \___-'    )",
	"\033[31m" R"( \           )",
	"\033[31m" "  '-._       ",
	"             ",
};
static_assert(std::size(logo_debian) == 8);
static_assert(lines_are_width(logo_debian, 13));

// A ring crossed by a bar, green on its lower left.
inline constexpr const char *logo_void[] = {
	"                ",
	"\033[32m" "   "       "\033[36m" ".-----. //   ",
	"\033[32m" " .' "      "\033[36m" "     //.    ",
	"\033[32m" "|    "     "\033[36m" "  //   |   ",
	"\033[32m" "|    /"    "\033[36m" "/     |   ",
	"\033[32m" " './/   "  "\033[36m" "  .'    ",
	"\033[32m" " //'-----" "\033[36m" "'      ",
	"                ",
};
static_assert(std::size(logo_void) == 8);
static_assert(lines_are_width(logo_void, 16));

// Mountain peaks, snow on the tops.
inline constexpr const char *logo_alpine[] = {
	"               ",
	"\033[34m" R"(     /\        )",
	"\033[34m" R"(    /\/\       )",
	"\033[34m" R"(   /    \      )",
	"\033[34m" R"(  /      /\    )",
	"\033[34m" R"( /      /\/\   )",
	"\033[34m" R"(/      /    \  )",
	"               ",
};
static_assert(std::size(logo_alpine) == 8);
static_assert(lines_are_width(logo_alpine, 15));

// A triangle, its base hollowed out under a white arch.
inline constexpr const char *logo_arch[] = {
	"                 ",
	"\033[1;34m" R"(      /\         )",
	"\033[1;34m" R"(     /  \        )",
	"\033[1;34m" R"(    /    \       )",
	"\033[1;34m" R"(   /      \      )",
	"\033[1;37m" R"(  /   __   \     )",
	"\033[1;37m" R"( /   /  \   \    )",
	"\033[1;37m" R"(/___/    \___\   )",
	"                 ",
};
static_assert(std::size(logo_arch) == 9);
static_assert(lines_are_width(logo_arch, 17));

// The robot's head: antennas, a dome and two eyes.
inline constexpr const char *logo_android[] = {
	"                      ",
	"\033[32m" R"(    \         /       )",
	"\033[32m" R"(     \_.---._/        )",
	"\033[32m" "   .-'       '-.      ",
	"\033[32m" R"(  /   O     O   \     )",
	"\033[32m" R"( /               \    )",
	"\033[32m" "|_________________|   ",
	"                      ",
};
static_assert(std::size(logo_android) == 8);
static_assert(lines_are_width(logo_android, 22));

// A pufferfish swimming right: tail, spiky body, and its eyes left
// uncoloured so they stand out.
inline constexpr const char *logo_openbsd[] = {
	"                 ",
	"\033[1;33m" R"(      \ | /      )",
	"\033[1;33m" "   `..-'''-..'   ",
	"\033[1;33m" R"(|\ -'  ' '  '-   )",
	"\033[1;33m" "| >:  ' ' " "\033[0m" "o o" "\033[1;33m" " )  ",
	"\033[1;33m" "|/ -.  ' '  .-   ",
	"\033[1;33m" "   .''-...-''.   ",
	"\033[1;33m" R"(      / | \      )",
	"                 ",
};
static_assert(std::size(logo_openbsd) == 9);
static_assert(lines_are_width(logo_openbsd, 17));

// A lit ball whose red patch holds the one "#", its brightest spot. Each
// line resets its colour itself; the last line is the filler entry, so the
// report never shows it.
inline constexpr const char *logo_manana[] = {
	"\033[1;32m" "         :-========-            " "\033[0m",
	"\033[1;32m" "      :-==++++*****+++=         " "\033[0m",
	"\033[1;32m" "    :--==+++***" "\033[1;31m" "******" "\033[1;32m" "*++=       " "\033[0m",
	"\033[1;32m" "   :--==+++****" "\033[1;31m" "******" "\033[1;32m" "**++=      " "\033[0m",
	"\033[1;32m" " .::--==+++****" "\033[1;31m" "**#**"  "\033[1;32m" "****++=:    " "\033[0m",
	"\033[1;32m" " .::--==++++***" "\033[1;31m" "***"    "\033[1;32m" "*****+++=-    " "\033[0m",
	"\033[1;32m" "..::--===++++**********+++=-:   " "\033[0m",
	"\033[1;32m" "...::--===+++++++**++++++==-:   " "\033[0m",
	"\033[1;32m" "...:::---====++++++++++===--:   " "\033[0m",
	"\033[1;32m" "....:::----=============---:.   " "\033[0m",
	"\033[1;32m" " .....:::------======----::.    " "\033[0m",
	"\033[1;32m" " .......:::::---------::::..    " "\033[0m",
	"\033[1;32m" "   ........::::::::::::...      " "\033[0m",
	"\033[1;32m" "    .....................       " "\033[0m",
	"\033[1;32m" "      .................         " "\033[0m",
	"\033[1;32m" "         ...........            " "\033[0m",
};
static_assert(std::size(logo_manana) == 16);
static_assert(lines_are_width(logo_manana, 32));

// Three heads on a ring.
inline constexpr const char *logo_ubuntu[] = {
	"               ",
	"\033[1;33m" "   .--.  _     ",
	"\033[1;33m" " .'    '(_)    ",
	"\033[1;33m" R"( _        \    )",
	"\033[1;33m" "(_)       |    ",
	"\033[1;33m" " '.     _ /    ",
	"\033[1;33m" "   '--'(_)     ",
	"               ",
};
static_assert(std::size(logo_ubuntu) == 8);
static_assert(lines_are_width(logo_ubuntu, 15));

// A rounded box holding the letters lm.
inline constexpr const char *logo_mint[] = {
	"                    ",
	"\033[1;32m" " .-------------.    ",
	"\033[1;32m" R"(/   _           \   )",
	"\033[1;32m" "|  | |          |   ",
	"\033[1;32m" "|  | | .--.--.  |   ",
	"\033[1;32m" "|  | | |  |  |  |   ",
	"\033[1;32m" R"(\  |_| |  |  |  /   )",
	"\033[1;32m" " '-------------'    ",
	"                    ",
};
static_assert(std::size(logo_mint) == 9);
static_assert(lines_are_width(logo_mint, 20));

// A penguin: white eyes and belly, a yellow beak and feet.
inline constexpr const char *logo_linux[] = {
	"\033[1;36m" "   .--.       ",
	"\033[1;36m" "  | " "\033[0m" "oo" "\033[1;36m" " |      ",
	"\033[1;36m" "  | " "\033[33m" "<_>" "\033[1;36m" "|      ",
	"\033[1;36m" " /  " "\033[0m" "__" "\033[1;36m" R"(  \     )",
	"\033[1;36m" "|  " "\033[0m" R"(/  \)" "\033[1;36m" "  |    ",
	"\033[33m" "_" "\033[1;36m" R"(\ )" "\033[0m" R"(\__/)" "\033[1;36m" " /     ",
	"\033[1;36m" R"(  \____)" "\033[33m" "/_)    ",
	"              ",
};
static_assert(std::size(logo_linux) == 8);
static_assert(lines_are_width(logo_linux, 14));

// clang-format on
