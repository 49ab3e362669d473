#!/bin/sh
# with-system-compiler.sh PREFIX PROGRAM ARGS... -- runs PROGRAM under Wine in PREFIX, whose
# system folder holds a d3dcompiler_47.dll that compiles cs_5_0, as Windows 10 and later have.
#
# Wine 8's own compiler cannot compile compute shaders; Wine 10's can (fetched and cached by
# tools/shaderc/fetch-compiler.sh). It imports Wine 10's wined3d.dll, which must not replace
# the Wine 8 one the process's Direct3D runs on: that copy goes into the system folder under a
# name of the same length, and the compiler's import is renamed to it.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
cache="$repo/build/shaderc-cache"
"$repo/tools/shaderc/fetch-compiler.sh" "$cache"

system32="$("$repo/tests/wine/prefix.sh" "$1")/drive_c/windows/system32"
cp "$cache/dll/wined3d.dll" "$system32/wine10d.dll"
python3 - "$cache/dll/d3dcompiler_47.dll" "$system32/d3dcompiler_47.dll" <<'PYTHON'
import sys
compiler = open(sys.argv[1], "rb").read()
if compiler.count(b"wined3d.dll\0") != 1:
    sys.exit("with-system-compiler: the compiler does not import wined3d.dll exactly once")
open(sys.argv[2], "wb").write(compiler.replace(b"wined3d.dll\0", b"wine10d.dll\0"))
PYTHON
WINEDLLOVERRIDES="d3dcompiler_47=n" exec "$repo/tests/wine/run-in-prefix.sh" "$@"
