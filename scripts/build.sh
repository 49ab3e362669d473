#!/usr/bin/env bash
# Builds what is stale: the native tree (tools, platform-free code, unit tests) first, then the
# Windows tree, which runs the native tools. Sourced by run-demo, run-tests, run-bench and
# run-release; fenn_build and fenn_build_release return non-zero when a build fails.

fenn_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fenn_native="$fenn_root/build/native"
fenn_windows="$fenn_root/build/windows"
fenn_jobs=$(nproc 2>/dev/null || echo 2)

fenn_configure_native() {
  [ -f "$fenn_native/build.ninja" ] || cmake -S "$fenn_root" -B "$fenn_native" -G Ninja >/dev/null
}

fenn_configure_windows() {
  [ -f "$fenn_windows/build.ninja" ] ||
    cmake -S "$fenn_root" -B "$fenn_windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$fenn_root/cmake/mingw-w64.cmake" \
      -DFENN_NATIVE_TOOLS_DIR="$fenn_native/tools" >/dev/null
}

# Everything: tools, programs, tests and benchmarks of both trees, and the release zip.
fenn_build() {
  fenn_configure_native || return 1
  cmake --build "$fenn_native" -j "$fenn_jobs" || return 1
  fenn_configure_windows || return 1
  cmake --build "$fenn_windows" -j "$fenn_jobs"
}

# Only what the release needs: the native tools' content, icon and font, then Fenn.exe and the
# zip (build/windows/Fenn-VERSION-win64.zip).
fenn_build_release() {
  fenn_configure_native || return 1
  cmake --build "$fenn_native" -j "$fenn_jobs" --target content_block fenn_vga_font fenn_icon || return 1
  fenn_configure_windows || return 1
  cmake --build "$fenn_windows" -j "$fenn_jobs" --target release
}
