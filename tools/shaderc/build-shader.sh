#!/bin/sh
# build-shader.sh [--check] -- compiles render/shaders/crt.hlsl to cs_5_0 bytecode, once for each
# operation the Direct3D chain dispatches (OPERATION = 0, 3, 6 .. 14; the bright passes and
# horizontal blurs 1, 2, 4 and 5 run only on the processor, fused into 11 and 12 here), and writes
# render/shaders/crt_shader_bytecode.h. With --check, compiles into a temporary file instead and
# fails when the committed header differs from what the HLSL gives today.
#
# The route needs no Windows: a small MinGW program calls D3DCompile from Wine 10's
# d3dcompiler_47.dll (fetched by fetch-compiler.sh, cached in build/shaderc-cache) and runs
# under the system's Wine 8. The tool renames the code chunk and recomputes the checksum as
# Microsoft's compiler writes them (dxbc_container.h). The HLSL is the only source; never edit
# the header by hand.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
cache="$repo/build/shaderc-cache"
source_rel=render/shaders/crt.hlsl
header="$repo/render/shaders/crt_shader_bytecode.h"

"$repo/tools/shaderc/fetch-compiler.sh" "$cache"

tool_dir="$cache/dll"
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -static -I "$repo" \
    -o "$tool_dir/fenn-shaderc.exe" "$repo/tools/shaderc/shaderc_win.cpp" "$repo/tools/shaderc/dxbc_container.cpp"

export WINEPREFIX="$cache/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="d3dcompiler_47,wined3d=n"

output="$header"
if [ "${1:-}" = "--check" ]; then
    output="$cache/crt_shader_bytecode.check.h"
fi
hash=$(sha256sum "$repo/$source_rel" | cut -d' ' -f1)
# Wine writes the header with Windows paths; run from the repository so the names it records
# are the relative ones. setarch -R: Wine without address randomisation (the README says why).
(cd "$repo" && setarch -R wine "$tool_dir/fenn-shaderc.exe" "$source_rel" main "$(setarch -R winepath -w "$output")" \
    crtShaderBytecode "$hash" OPERATION 0,3,6,7,8,9,10,11,12,13,14)

if [ "${1:-}" = "--check" ]; then
    if ! cmp -s "$output" "$header"; then
        echo "build-shader: render/shaders/crt_shader_bytecode.h is not what $source_rel compiles to;" \
             "run tools/shaderc/build-shader.sh" >&2
        exit 1
    fi
fi
