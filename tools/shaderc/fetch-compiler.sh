#!/bin/sh
# fetch-compiler.sh CACHE_DIR -- puts a d3dcompiler_47.dll and wined3d.dll able to compile
# cs_5_0 into CACHE_DIR/dll, for running under the system's Wine 8.
#
# Wine 8's own d3dcompiler_47 rejects Buffer<uint>, RWBuffer and ByteAddressBuffer; Wine 10's
# accepts them. Wine 10 ships in Debian 13 (trixie) as the libwine package, fetched by
# scripts/fetch-trixie-deb.sh without touching the system's package setup.
set -eu
cache=$(realpath -m "$1")
dll_dir="$cache/dll"

# Tests running side by side may both find the cache empty: one fetches, the other waits.
mkdir -p "$cache"
exec 9>"$cache/fetch.lock"
flock 9
if [ -f "$dll_dir/d3dcompiler_47.dll" ] && [ -f "$dll_dir/wined3d.dll" ]; then
    exit 0
fi

mkdir -p "$dll_dir"
repo=$(cd "$(dirname "$0")/../.." && pwd)
deb=$("$repo/scripts/fetch-trixie-deb.sh" "$cache" libwine)

extract_dir="$cache/libwine"
rm -rf "$extract_dir"
dpkg -x "$deb" "$extract_dir"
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
