#!/bin/sh
# fetch-trixie-deb.sh CACHE_DIR PACKAGE -- downloads PACKAGE's .deb from Debian 13 (trixie) into
# CACHE_DIR/deb, once, and prints its path. Nothing is installed.
#
# apt runs with a private state, cache and sources list under CACHE_DIR/apt, so the system's
# package setup is never touched. The mirror is the one the system already uses: the URIs line
# of its Debian sources entry, read at run time.
set -eu
cache=$(realpath -m "$1")
package=$2
apt_dir="$cache/apt"
deb_dir="$cache/deb"

found=$(ls "$deb_dir/${package}"_*.deb 2>/dev/null | head -n 1 || true)
if [ -n "$found" ]; then
    echo "$found"
    exit 0
fi

mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" \
         "$apt_dir/sources.list.d" "$deb_dir"

system_sources=/etc/apt/sources.list.d/debian.sources
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' "$system_sources" | head -n 1)
keyring=$(sed -n 's/^Signed-By:[[:space:]]*//p' "$system_sources" | head -n 1)
if [ -z "$mirror" ]; then
    echo "fetch-trixie-deb: no URIs line in $system_sources" >&2
    exit 1
fi

cat > "$apt_dir/trixie.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: trixie
Components: main
Signed-By: $keyring
SOURCES

apt_private() {
    apt-get -q \
        -o Dir::State="$apt_dir/state" \
        -o Dir::State::status=/var/lib/dpkg/status \
        -o Dir::Cache="$apt_dir/cache" \
        -o Dir::Etc::SourceList="$apt_dir/trixie.sources" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o APT::Architecture=amd64 \
        "$@"
}

# apt's progress goes to stderr: stdout carries only the path.
apt_private update >&2
(cd "$deb_dir" && apt_private download "$package") >&2
found=$(ls "$deb_dir/${package}"_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$found" ]; then
    echo "fetch-trixie-deb: apt did not download $package" >&2
    exit 1
fi
echo "$found"
