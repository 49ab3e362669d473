#!/usr/bin/env bash
# Builds what is stale: the native tree (tools, platform-free code, unit tests) first, then the
# Windows tree, which runs the native tools. Sourced by run-demo, run-tests and run-bench;
# fenn_build returns non-zero when a build fails.

fenn_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fenn_native="$fenn_root/build/native"
fenn_windows="$fenn_root/build/windows"
fenn_jobs=$(nproc 2>/dev/null || echo 2)

fenn_build() {
  if [ ! -f "$fenn_native/build.ninja" ]; then
    cmake -S "$fenn_root" -B "$fenn_native" -G Ninja >/dev/null || return 1
  fi
  cmake --build "$fenn_native" -j "$fenn_jobs" || return 1
  if [ ! -f "$fenn_windows/build.ninja" ]; then
    cmake -S "$fenn_root" -B "$fenn_windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$fenn_root/cmake/mingw-w64.cmake" \
      -DFENN_NATIVE_TOOLS_DIR="$fenn_native/tools" >/dev/null || return 1
  fi
  cmake --build "$fenn_windows" -j "$fenn_jobs"
}
