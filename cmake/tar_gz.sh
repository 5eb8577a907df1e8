#!/usr/bin/env bash
# Writes FILE, a .tar.gz of the folder NAME inside FROM whose bytes depend
# on the files alone, not on who makes it or where: owners 0, modes 644 or
# 755 whatever the umask made, names sorted rather than in the file
# system's order, no name or time in the gzip header, and every time EPOCH
# where one is given. GNU tar's own format keeps no access or change times.
# Usage: bash cmake/tar_gz.sh --from FROM --name NAME --out FILE [--mtime EPOCH]
set -euo pipefail

from= name= out= mtime=()
while [ $# -gt 0 ]; do
	case $1 in
	--from) from=$2 ;;
	--name) name=$2 ;;
	--out) out=$2 ;;
	--mtime) mtime=(--mtime="@$2") ;;
	*) echo "tar_gz: unknown argument $1" >&2; exit 2 ;;
	esac
	shift 2
done
[ -n "$from" ] && [ -n "$name" ] && [ -n "$out" ] ||
	{ echo "usage: tar_gz.sh --from FROM --name NAME --out FILE [--mtime EPOCH]" >&2; exit 2; }

tar -C "$from" --sort=name --format=gnu "${mtime[@]}" \
	--owner=0 --group=0 --numeric-owner --mode=a+rX,u+w,go-w \
	-cf - "$name" | gzip -9n >"$out.part"
mv "$out.part" "$out"
