#!/usr/bin/env bash
# Sets the mode of every member of the ar archive FILE (a .deb) to 644, in
# place. CPack writes each member's mode as the builder's umask left the
# file, so a .deb made under umask 002 differed from one made under 022 in
# those bytes alone; dpkg-deb writes 644 whatever the umask.
# Usage: bash cmake/ar_modes.sh FILE
set -euo pipefail

[ $# = 1 ] || { echo "usage: ar_modes.sh FILE" >&2; exit 2; }
file=$1
[ "$(head -c 8 "$file")" = '!<arch>' ] ||
	{ echo "ar_modes: $file is not an ar archive" >&2; exit 1; }
total=$(stat -c %s "$file")
# Each member is a 60-byte header, name 16, date 12, owner 6, group 6, mode
# 8, size 10 and a 2-byte end, then its bytes, padded to an even length.
offset=8
while [ "$offset" -lt "$total" ]; do
	# Read in place: a pipe from tail would end it by SIGPIPE once head has
	# its 60 bytes, and pipefail would take that for a failure.
	header=$(dd if="$file" bs=1 skip="$offset" count=60 status=none)
	# The substitution drops the header's closing newline.
	[ "${header:58:1}" = '`' ] ||
		{ echo "ar_modes: $file: no member header at byte $offset" >&2; exit 1; }
	size=${header:48:10}
	size=${size%% *}
	printf '%-8s' 100644 |
		dd of="$file" bs=1 seek="$((offset + 40))" conv=notrunc status=none
	offset=$((offset + 60 + size + size % 2))
done
