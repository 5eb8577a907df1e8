#!/usr/bin/env bash
# Renders what glimra prints, colours and all, to the pictures under docs/:
# a Debian laptop, three other distributions' logos through -d, and a phone
# in Termux. Each is a real run of the built program in a throwaway root
# (a private mount and host-name namespace and chroot, the host's /usr
# read-only, fixture files at the real paths), so every machine renders
# the same pictures but for the kernel release and architecture, which are
# its own. docs/ansi2html.py turns the output into a page and headless
# Chromium photographs it; nothing is edited. Last it prints the laptop's
# report without colours: the README's sample.
# Needs root, or user namespaces for unshare --map-root-user; Debian's
# chromium, fonts-dejavu-core and python3 (installed here when run as
# root); and CMake, make and a C++20 compiler. The roots are the test
# harness's, laid by its root tool (src/testing) from fixture folders.
# Usage: bash docs/render.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash .ci/lib/install build render roots
chromium=$(command -v chromium || command -v chromium-browser) ||
	{ echo "render: no chromium on PATH" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glimra-render-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
# The root tool comes with the benchmark's programs, and needs no
# GoogleTest.
cmake -S . -B "$build" -DBUILD_TESTING=OFF -DGLIMRA_BENCH=ON >/dev/null
cmake --build "$build" --target root_tool -j 2 >/dev/null
root_tool=$build/root_tool

# Real root may run the program as any user; in a user namespace only
# root is mapped, so the fixture user is then named for uid 0.
as_user=yes
[ "$(id -u)" = 0 ] || as_user=no
# A time namespace fixes the uptime shown; without one it is the host's.
time_ns=no
mkdir "$scratch/empty"
"$root_tool" -t 0 "$scratch/empty" /bin/true 2>/dev/null && time_ns=yes

# lay_root ROOT: a fixture folder for a root, from the settings the
# caller sets first: host, user, uid, uptime (seconds), meminfo (kB:
# total, free, buffers, cached), packages (lines dpkg -l lists after its
# header), dpkg_dir (where the fixture dpkg goes), path and shell. The
# root tool's options for it are kept in ROOT.conf.
lay_root() {
	local root=$1 run_uid=$uid total free buffers cached
	local options=(-H "$host" -e PATH="$path" -e SHELL="$shell")
	if [ "$as_user" = yes ]; then
		options+=(-u "$uid:$uid")
	else
		run_uid=0
	fi
	[ "$time_ns" = yes ] && options+=(-t "$uptime")
	mkdir -p "$root"/{etc,proc} "$root$dpkg_dir"
	printf '%s:x:%s:%s::/:/bin/sh\n' "$user" "$run_uid" "$run_uid" \
		>"$root/etc/passwd"
	printf '%s:x:%s:\n' "$user" "$run_uid" >"$root/etc/group"
	printf 'passwd: files\ngroup: files\n' >"$root/etc/nsswitch.conf"
	read -r total free buffers cached <<<"$meminfo"
	printf 'MemTotal: %s kB\nMemFree: %s kB\nMemAvailable: 0 kB\nBuffers: %s kB\nCached: %s kB\n' \
		"$total" "$free" "$buffers" "$cached" >"$root/proc/meminfo"
	{
		printf '#!/bin/sh\n'
		printf 'printf "%%s\\n" Desired Status Err Name +++\n'
		printf 'seq -f "ii  package%%g" %s\n' "$packages"
	} >"$root$dpkg_dir/dpkg"
	chmod 755 "$root$dpkg_dir/dpkg"
	printf 'options=(%s)\n' "$(printf '%q ' "${options[@]}")" >"$root.conf"
}

# run_in ROOT ARGS...: the program's output with ARGS, run in ROOT.
run_in() {
	local root=$1 options
	shift
	# shellcheck source=/dev/null
	. "$root.conf"
	"$root_tool" "${options[@]}" "$root" /glimra "$@"
}

laptop=$scratch/laptop
host=lovelace user=alice uid=1000 uptime=$((3 * 3600 + 12 * 60 + 30))
meminfo="16256892 9713020 402316 3878540" packages=1873
dpkg_dir=/fixture/bin path=/fixture/bin:/usr/bin:/bin shell=/bin/bash
lay_root "$laptop"
printf '%s\n' 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"' \
	'NAME="Debian GNU/Linux"' 'VERSION_ID="12"' 'ID=debian' \
	>"$laptop/etc/os-release"
mkdir -p "$laptop/sys/devices/virtual/dmi/id"
# Many laptops keep a part number as the product name and the model's
# name as the version; the first of them is what the row shows.
printf '20XW0055GE\n' >"$laptop/sys/devices/virtual/dmi/id/product_name"
printf 'ThinkPad X1 Carbon Gen 9\n' \
	>"$laptop/sys/devices/virtual/dmi/id/product_version"

# No os-release and a /system folder: the name is the kernel's, "Linux",
# and the Android profile is chosen. No firmware files either, as apps
# may not read them.
phone=$scratch/phone
termux=/data/data/com.termux/files/usr
host=localhost user=u0_a123 uid=10123 uptime=$((3 * 86400 + 5 * 3600))
meminfo="7645412 412980 20544 2718204" packages=74
dpkg_dir=$termux/bin path=$termux/bin:/usr/bin:/bin shell=$termux/bin/bash
lay_root "$phone"
mkdir "$phone/system"

# Chromium refuses to start as root with its sandbox on; users don't need
# the flag.
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)

# render NAME SHOWN ROOT ARGS...: runs glimra with ARGS in ROOT, shows
# SHOWN as the command typed, and writes docs/NAME.png.
render() {
	local name=$1 shown=$2 root=$3
	shift 3
	rm -f "docs/$name.png"
	run_in "$root" "$@" >"$scratch/$name.ansi"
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
	echo "docs/$name.png" >&2
}

render glimra 'glimra' "$laptop"
render glimra-arch 'glimra -d "Arch Linux"' "$laptop" -d "Arch Linux"
render glimra-void 'glimra -d "Void Linux"' "$laptop" -d "Void Linux"
render glimra-manana 'glimra -d Manana' "$laptop" -d Manana
render glimra-android 'glimra' "$phone"
sed 's/\x1b\[[0-9;]*m//g' "$scratch/glimra.ansi"
