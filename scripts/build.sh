#!/usr/bin/env bash
# Builds what is stale: the native tree (tools, platform-free code, unit tests) first, then the
# Windows tree, which runs the native tools. Sourced by run-demo and run-tests.
set -euo pipefail

fenn_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fenn_native="$fenn_root/build/native"
fenn_windows="$fenn_root/build/windows"
fenn_jobs=$(nproc 2>/dev/null || echo 2)

fenn_build() {
  [ -f "$fenn_native/build.ninja" ] ||
    cmake -S "$fenn_root" -B "$fenn_native" -G Ninja >/dev/null
  cmake --build "$fenn_native" -j "$fenn_jobs"
  [ -f "$fenn_windows/build.ninja" ] ||
    cmake -S "$fenn_root" -B "$fenn_windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$fenn_root/cmake/mingw-w64.cmake" \
      -DFENN_NATIVE_TOOLS_DIR="$fenn_native/tools" >/dev/null
  cmake --build "$fenn_windows" -j "$fenn_jobs"
}
