#!/usr/bin/env bash
# Renders what glimra prints, colours and all, to the pictures under docs/:
# the report of the machine it runs on, and three other distributions' logos
# through -d. The program's own output is turned into a page by
# docs/ansi2html.py and photographed by headless Chromium; nothing is edited.
# Needs Debian's chromium, fonts-dejavu-core and python3 (installed here when
# run as root), and CMake with a C++20 compiler.
# Usage: bash docs/render.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null &&
	! { command -v chromium && command -v python3 &&
	    [ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]; } >/dev/null; then
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -qq
	apt-get install -y -qq --no-install-recommends \
		chromium fonts-dejavu-core python3 >/dev/null
fi
chromium=$(command -v chromium || command -v chromium-browser) ||
	{ echo "render: no chromium on PATH" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
cmake -S . -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j >/dev/null
# Chromium refuses to start as root with its sandbox on; users don't need
# the flag.
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)

# render NAME SHOWN ARGS...: runs glimra with ARGS, shows SHOWN as the
# command typed, and writes docs/NAME.png.
render() {
	local name=$1 shown=$2
	shift 2
	rm -f "docs/$name.png"
	"$build/glimra" "$@" >"$scratch/$name.ansi"
	local size
	size=$(python3 docs/ansi2html.py "$scratch/$name.ansi" \
		"$scratch/$name.html" "$shown")
	"$chromium" --headless --disable-gpu --disable-quic --no-first-run \
		--disable-background-networking --disable-component-update \
		--disable-sync --user-data-dir="$scratch/profile" "${sandbox[@]}" \
		--hide-scrollbars --force-device-scale-factor=2 \
		--window-size="$size" --screenshot="$PWD/docs/$name.png" \
		"file://$scratch/$name.html" >"$scratch/chromium.log" 2>&1 ||
		{ cat "$scratch/chromium.log" >&2; exit 1; }
	[ -s "docs/$name.png" ] || { echo "render: no docs/$name.png" >&2; exit 1; }
	echo "docs/$name.png"
}

render glimra 'glimra'
render glimra-arch 'glimra -d "Arch Linux"' -d "Arch Linux"
render glimra-void 'glimra -d "Void Linux"' -d "Void Linux"
render glimra-manana 'glimra -d Manana' -d Manana
