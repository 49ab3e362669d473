#!/bin/sh
# build-elsewhere.sh SOURCE_DIR BUILD_DIR -- builds the release again from a copy of SOURCE_DIR in
# another folder, and fails unless its Fenn.exe (as built, and as released) and its release zip
# are byte for byte those of BUILD_DIR, the windows build made from SOURCE_DIR. A time stamp or a
# folder name that found its way into them shows up as a difference.
#
# Every object is compiled again. The second build takes the content, icon and font that
# BUILD_DIR's native tools made (FENN_NATIVE_TOOLS_DIR) instead of building and running the tools
# again, which would double the cost of this test.
set -eu
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
cache_entry() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
version=$(cache_entry CMAKE_PROJECT_VERSION)
zip_name="Fenn-$version-win64.zip"
products="Fenn.exe release/Fenn.exe $zip_name"
for product in $products; do
    [ -f "$build_dir/$product" ] ||
        { echo "build-elsewhere: $build_dir/$product is missing; build the release first" >&2; exit 1; }
done

# The copy lies in a folder of another name and depth, with its build folder and the native
# tools' output where BUILD_DIR's lie relative to SOURCE_DIR: a compiler cache with a base folder
# (ccache's base_dir) hands the compiler paths relative to the build folder, and the same layout
# keeps those the same. It is made inside BUILD_DIR so that it is under such a base folder
# whenever BUILD_DIR is.
elsewhere=$(mktemp -d "$build_dir/built-elsewhere.XXXXXX")
trap 'rm -rf "$elsewhere"' EXIT
copy="$elsewhere/another/source"
relative_build=$(realpath --relative-to="$source_dir" "$build_dir")
case "$relative_build" in
    ..*) copy_build="$elsewhere/build" ;;
    *) copy_build="$copy/$relative_build" ;;
esac
mkdir -p "$copy"
(cd "$source_dir" && tar --exclude=./build --exclude="./$relative_build" --exclude=./.git -cf - .) |
    (cd "$copy" && tar -xf -)
native_tools=$(cache_entry FENN_NATIVE_TOOLS_DIR)
case "$(realpath --relative-to="$source_dir" "$native_tools")" in
    ..*) copy_tools="$native_tools" ;;
    *) copy_tools="$copy/$(realpath --relative-to="$source_dir" "$native_tools")"
       mkdir -p "$copy_tools"
       find "$native_tools" -maxdepth 1 -type f -exec cp {} "$copy_tools" \; ;;
esac

# With ccache as in the first build, but compiling every object anew instead of taking the
# first build's from the cache.
export CCACHE_RECACHE=1
cmake -S "$copy" -B "$copy_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE="$(cache_entry CMAKE_BUILD_TYPE)" \
    -DCMAKE_C_COMPILER_LAUNCHER="$(cache_entry CMAKE_C_COMPILER_LAUNCHER)" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(cache_entry CMAKE_CXX_COMPILER_LAUNCHER)" \
    -DFENN_NATIVE_TOOLS_DIR="$copy_tools" >/dev/null
started=$(date +%s)
cmake --build "$copy_build" --target release -j "$(nproc)" >"$elsewhere/build.log" 2>&1 ||
    { cat "$elsewhere/build.log" >&2; echo "build-elsewhere: the second build failed" >&2; exit 1; }
echo "Second build of the release in $copy_build: $(($(date +%s) - started)) s"

status=0
for product in $products; do
    first=$(sha256sum <"$build_dir/$product" | cut -d' ' -f1)
    second=$(sha256sum <"$copy_build/$product" | cut -d' ' -f1)
    echo "$product: $first (first folder), $second (second folder)"
    if [ "$first" != "$second" ]; then
        echo "build-elsewhere: $product differs between the two folders" >&2
        status=1
    fi
done
exit "$status"
