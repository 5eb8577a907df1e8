#!/bin/sh
# Clears DF_1_PIE from DT_FLAGS_1 in a linked ELF file, leaving every other
# bit and byte as it was. lld sets the flag in every PIE, and Android's
# linker knows it only from 8.0 (API 26): 7.0 and 7.1 print "WARNING:
# linker: ...: unsupported flags DT_FLAGS_1=0x8000001" before each run. The
# build runs this on the program for such targets. Plain sh, od and dd, as
# Debian and Termux both have, since a cross build cannot run a helper
# compiled for its target. Little-endian ELF of either class; a file
# without a dynamic section or without DT_FLAGS_1 is left as it is. A file
# that is no ELF, or is damaged, is refused with a message and status 1 and
# left untouched; a changed file is written as a copy beside it and renamed
# over it, so a failure leaves the old file.
# Usage: sh clear_pie_flag.sh FILE
set -u

if [ $# -ne 1 ]; then
	echo "usage: clear_pie_flag.sh FILE" >&2
	exit 2
fi
file=$1
copy=
fail() {
	printf 'clear_pie_flag: %s: %s\n' "$file" "$1" >&2
	exit 1
}
trap '[ -z "$copy" ] || rm -f -- "$copy"' EXIT
trap 'exit 1' HUP INT TERM

if [ ! -f "$file" ] || [ ! -r "$file" ]; then
	fail "no such readable file"
fi
size=$(wc -c <"$file") || fail "cannot read it"
size=$((size))

# at OFFSET WIDTH: the little-endian number there, checked to lie inside
# the file. An 8-byte number must stay below 2^63, which sh holds.
at() {
	what=$3
	if [ "$1" -lt 0 ] || [ $(($1 + $2)) -gt "$size" ]; then
		fail "damaged: $what lies past its end"
	fi
	bytes=$(od -An -v -t u1 -j "$1" -N "$2" -- "$file") ||
		fail "cannot read it"
	reversed=
	for byte in $bytes; do
		reversed="$byte $reversed"
	done
	# shellcheck disable=SC2086 # a word for each byte
	set -- $reversed
	[ "$#" -lt 8 ] || [ "$1" -lt 128 ] || fail "damaged: $what is out of range"
	value=0
	for byte; do
		value=$((value * 256 + byte))
	done
}

[ "$size" -ge 4 ] || fail "not an ELF file"
at 0 4 "its header"
[ "$value" = 1179403647 ] || fail "not an ELF file"	# "\177ELF", read backwards
at 4 1 "its header"
case $value in
1) word=4 header=52 phentsize=32 entry=8 ;;
2) word=8 header=64 phentsize=56 entry=16 ;;
*) fail "damaged: unknown ELF class $value" ;;
esac
at 5 1 "its header"
case $value in
1) ;;
2) fail "a big-endian ELF file, which no Android target is" ;;
*) fail "damaged: unknown ELF data encoding $value" ;;
esac
[ "$size" -ge "$header" ] || fail "damaged: shorter than its ELF header"

# The program headers, for the dynamic segment (PT_DYNAMIC, 2): its offset
# and size sit at different places in the two classes.
if [ "$word" = 4 ]; then
	at 28 4 "its header"; phoff=$value
	at 42 2 "its header"; found_phentsize=$value
	at 44 2 "its header"; phnum=$value
else
	at 32 8 "its header"; phoff=$value
	at 54 2 "its header"; found_phentsize=$value
	at 56 2 "its header"; phnum=$value
fi
[ "$phnum" = 0 ] || [ "$found_phentsize" = "$phentsize" ] ||
	fail "damaged: program headers of $found_phentsize bytes, not $phentsize"
[ $((phoff + phnum * phentsize)) -le "$size" ] ||
	fail "damaged: its program headers lie past its end"
dynamic=
i=0
while [ "$i" -lt "$phnum" ]; do
	ph=$((phoff + i * phentsize))
	at "$ph" 4 "a program header"
	if [ "$value" = 2 ]; then
		if [ "$word" = 4 ]; then
			at $((ph + 4)) 4 "a program header"; dynamic=$value
			at $((ph + 16)) 4 "a program header"; dynamic_size=$value
		else
			at $((ph + 8)) 8 "a program header"; dynamic=$value
			at $((ph + 32)) 8 "a program header"; dynamic_size=$value
		fi
		break
	fi
	i=$((i + 1))
done
# A static program: no linker reads its flags.
[ -n "$dynamic" ] || exit 0
[ $((dynamic + dynamic_size)) -le "$size" ] ||
	fail "damaged: its dynamic section lies past its end"

# The dynamic entries up to DT_NULL, for DT_FLAGS_1 (0x6ffffffb).
flags=
d=$dynamic
end=$((dynamic + dynamic_size))
while :; do
	[ $((d + entry)) -le "$end" ] ||
		fail "damaged: its dynamic section has no end (DT_NULL)"
	at "$d" "$word" "a dynamic entry"
	[ "$value" != 0 ] || break
	if [ "$value" = 1879048187 ] && [ -z "$flags" ]; then
		flags=$((d + word))
	fi
	d=$((d + entry))
done
[ -n "$flags" ] || exit 0

# DF_1_PIE is 0x08000000: bit 3 of the value's fourth byte.
pie_byte=$((flags + 3))
at "$pie_byte" 1 "DT_FLAGS_1"
[ $((value & 8)) != 0 ] || exit 0
cleared=$((value & ~8))

copy=$(dirname -- "$file")/.$(basename -- "$file").pie-flag.$$
cp -p -- "$file" "$copy" || fail "cannot copy it to $copy"
# shellcheck disable=SC2059 # the format is the byte's octal escape
printf "\\$(printf %03o "$cleared")" |
	dd of="$copy" bs=1 seek="$pie_byte" count=1 conv=notrunc 2>/dev/null ||
	fail "cannot write $copy"
saved=$file
file=$copy
at "$pie_byte" 1 "DT_FLAGS_1"
file=$saved
[ "$value" = "$cleared" ] || fail "the copy $copy did not take the change"
mv -f -- "$copy" "$file" || fail "cannot rename $copy over it"
copy=
