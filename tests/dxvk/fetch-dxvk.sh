#!/bin/sh
# fetch-dxvk.sh CACHE_DIR -- puts DXVK's d3d11.dll and dxgi.dll into CACHE_DIR/dll: a second,
# independent Direct3D 11 implementation (over Vulkan) for running the tests under Wine.
#
# Debian 13 ships DXVK 2.6 as dxvk-wine64; despite their .dll.so names its DLLs are plain 64-bit
# PE files that Wine loads as native DLLs.
set -eu
cache=$(realpath -m "$1")
dll_dir="$cache/dll"
# Tests running side by side may both find the cache empty: one fetches, the other waits.
mkdir -p "$cache"
exec 9>"$cache/fetch.lock"
flock 9
if [ -f "$dll_dir/d3d11.dll" ] && [ -f "$dll_dir/dxgi.dll" ]; then
    exit 0
fi

repo=$(cd "$(dirname "$0")/../.." && pwd)
deb=$("$repo/scripts/fetch-trixie-deb.sh" "$cache" dxvk-wine64)
extract_dir="$cache/dxvk-wine64"
rm -rf "$extract_dir"
dpkg -x "$deb" "$extract_dir"
mkdir -p "$dll_dir"
for dll in d3d11 dxgi; do
    source="$extract_dir/usr/lib/dxvk/wine64/$dll.dll.so"
    if [ "$(head -c 2 "$source")" != "MZ" ]; then
        echo "fetch-dxvk: $source is not a PE file" >&2
        exit 1
    fi
    cp "$source" "$dll_dir/$dll.dll.part"
    mv "$dll_dir/$dll.dll.part" "$dll_dir/$dll.dll"
done
rm -rf "$extract_dir"
