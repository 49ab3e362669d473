#!/bin/sh
# fetch-compiler.sh CACHE_DIR -- puts a d3dcompiler_47.dll and wined3d.dll able to compile
# cs_5_0 into CACHE_DIR/dll, for running under the system's Wine 8.
#
# Wine 8's own d3dcompiler_47 rejects Buffer<uint>, RWBuffer and ByteAddressBuffer; Wine 10's
# accepts them. Wine 10 ships in Debian 13 (trixie) as the libwine package. It is fetched with
# a private apt state, so the system's package setup is never touched, from the same mirror the
# system already uses (the URIs line of its Debian sources entry, read at run time).
set -eu
cache=$(realpath -m "$1")
apt_dir="$cache/apt"
deb_dir="$cache/deb"
dll_dir="$cache/dll"

if [ -f "$dll_dir/d3dcompiler_47.dll" ] && [ -f "$dll_dir/wined3d.dll" ]; then
    exit 0
fi

mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" \
         "$apt_dir/sources.list.d" "$deb_dir" "$dll_dir"

system_sources=/etc/apt/sources.list.d/debian.sources
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' "$system_sources" | head -n 1)
keyring=$(sed -n 's/^Signed-By:[[:space:]]*//p' "$system_sources" | head -n 1)
if [ -z "$mirror" ]; then
    echo "fetch-compiler: no URIs line in $system_sources" >&2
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

if ! ls "$deb_dir"/libwine_*.deb >/dev/null 2>&1; then
    apt_private update
    (cd "$deb_dir" && apt_private download libwine)
fi

extract_dir="$cache/libwine"
rm -rf "$extract_dir"
dpkg -x "$(ls "$deb_dir"/libwine_*.deb | head -n 1)" "$extract_dir"
windows_dlls="$extract_dir/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
for dll in d3dcompiler_47.dll wined3d.dll; do
    cp "$windows_dlls/$dll" "$dll_dir/$dll.part"
    # Wine marks its own PE DLLs with "Wine builtin DLL" at byte 64 and Wine 8 will not load
    # such a file as a native DLL; changing the first letter of the mark lifts that.
    marker=$(dd if="$dll_dir/$dll.part" bs=1 skip=64 count=16 2>/dev/null)
    if [ "$marker" != "Wine builtin DLL" ]; then
        echo "fetch-compiler: $dll has no builtin mark at byte 64" >&2
        exit 1
    fi
    printf 'X' | dd of="$dll_dir/$dll.part" bs=1 seek=64 conv=notrunc 2>/dev/null
    mv "$dll_dir/$dll.part" "$dll_dir/$dll"
done
rm -rf "$extract_dir"
