#!/bin/sh
# build-elsewhere.sh SOURCE_DIR BUILD_DIR -- builds the release again from a copy of SOURCE_DIR in
# another folder (a fresh temporary one, of another name and depth), with no compiler cache, and
# fails unless its Fenn.exe and release zip are byte for byte those of BUILD_DIR, the windows
# build made from SOURCE_DIR. A time stamp or a folder name that found its way into either
# shows up as a difference.
#
# The second build reuses BUILD_DIR's native tools (FENN_NATIVE_TOOLS_DIR): they make content,
# not code, and building them again would double the cost of this test.
set -eu
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
cache_entry() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
version=$(cache_entry CMAKE_PROJECT_VERSION)
native_tools=$(cache_entry FENN_NATIVE_TOOLS_DIR)
build_type=$(cache_entry CMAKE_BUILD_TYPE)
zip_name="Fenn-$version-win64.zip"
for made in "$build_dir/Fenn.exe" "$build_dir/$zip_name"; do
    [ -f "$made" ] || { echo "build-elsewhere: $made is missing; build the release first" >&2; exit 1; }
done

elsewhere=$(mktemp -d /tmp/fenn-built-elsewhere.XXXXXX)
trap 'rm -rf "$elsewhere"' EXIT
copy="$elsewhere/a/different/source"
mkdir -p "$copy"
(cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | (cd "$copy" && tar -xf -)

# Every object compiled here, none taken from a cache filled by the first build.
export CCACHE_DISABLE=1
cmake -S "$copy" -B "$elsewhere/out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE="$build_type" -DFENN_NATIVE_TOOLS_DIR="$native_tools" >/dev/null
cmake --build "$elsewhere/out" --target release -j "$(nproc)" >"$elsewhere/build.log" 2>&1 ||
    { cat "$elsewhere/build.log" >&2; echo "build-elsewhere: the second build failed" >&2; exit 1; }

status=0
for name in Fenn.exe "$zip_name"; do
    first=$(sha256sum <"$build_dir/$name" | cut -d' ' -f1)
    second=$(sha256sum <"$elsewhere/out/$name" | cut -d' ' -f1)
    echo "$name: $first here, $second from $copy"
    if [ "$first" != "$second" ]; then
        echo "build-elsewhere: $name differs between the two folders" >&2
        status=1
    fi
done
exit "$status"
