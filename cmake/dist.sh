#!/usr/bin/env bash
# Makes the source release: NAME.tar.gz in OUT, from the last commit of the
# git clone at SOURCE, and NAME.tar.gz.sha256 beside it in sha256sum's
# format. The tarball holds every file git tracks, as committed, under
# NAME/: uncommitted changes and untracked files are left out, and said to
# be. Its bytes depend on the commit alone: every time is SOURCE_DATE_EPOCH
# (the commit's time unless set), owners are 0, modes are 644 or 755, the
# names are sorted and gzip stores no name or time, so clones of one commit
# in different folders give the same tarball.
# Usage: bash cmake/dist.sh --source SOURCE --name NAME --out OUT
set -euo pipefail

source= name= out=
while [ $# -gt 0 ]; do
	case $1 in
	--source) source=$2 ;;
	--name) name=$2 ;;
	--out) out=$2 ;;
	*) echo "dist: unknown argument $1" >&2; exit 2 ;;
	esac
	shift 2
done
[ -n "$source" ] && [ -n "$name" ] && [ -n "$out" ] ||
	{ echo "usage: dist.sh --source SOURCE --name NAME --out OUT" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
cd "$source"
# An unpacked tarball inside some other clone must not take that clone's
# files: the clone's top has to be the source folder itself.
top=$(git rev-parse --show-toplevel 2>/dev/null || true)
if [ "$top" != "$(pwd -P)" ] || ! git rev-parse --verify -q HEAD >/dev/null; then
	echo "dist: $source is not a git clone with a commit; a release is made from one" >&2
	exit 1
fi
changes=$(git status --porcelain)
if [ -n "$changes" ]; then
	echo "dist: the work tree differs from the last commit; $name.tar.gz leaves these out:" >&2
	echo "$changes" >&2
fi
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

work=$(mktemp -d "${TMPDIR:-/tmp}/glimra-dist.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/$name"
git archive --format=tar HEAD | tar -x -C "$work/$name"
# Extraction applied this machine's umask; the tarball's modes do not.
bash "$here/tar_gz.sh" --from "$work" --name "$name" \
	--out "$work/$name.tar.gz" --mtime "$epoch"
mkdir -p "$out"
mv "$work/$name.tar.gz" "$out/$name.tar.gz"
(cd "$out" && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")
echo "dist: $out/$name.tar.gz"
