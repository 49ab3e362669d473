#!/bin/sh
# same-recording.sh WORK_DIR WINE_PREFIX DXVK_PREFIX FENN_EXE ARGS... -- records with FENN_EXE
# ARGS (a /record command) once on Wine's own Direct3D 11 and once on DXVK, each from a fresh
# copy of the program in a folder of its own under WORK_DIR, and fails unless both runs succeed
# and write byte-identical files. The CRT chain is integer arithmetic throughout, so two correct
# Direct3D 11 implementations must give the same bytes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$1 wine_prefix=$2 dxvk_prefix=$3 fenn=$4
shift 4

rm -rf "$work"
mkdir -p "$work/wined3d" "$work/dxvk"
cp "$fenn" "$work/wined3d/Fenn.exe"
cp "$fenn" "$work/dxvk/Fenn.exe"

echo "Recording on Wine's Direct3D 11: Fenn.exe $*"
"$here/../wine/run-in-prefix.sh" "$wine_prefix" "$work/wined3d/Fenn.exe" "$@" ||
    { echo "same-recording: the recording on Wine's Direct3D 11 failed (exit $?)" >&2; exit 1; }
echo "Recording on DXVK: Fenn.exe $*"
"$here/with-dxvk.sh" "$dxvk_prefix" "$work/dxvk/Fenn.exe" "$@" ||
    { echo "same-recording: the recording on DXVK failed (exit $?)" >&2; exit 1; }

count=0
for recorded in "$work/wined3d"/*.avi; do
    [ -f "$recorded" ] || break
    name=$(basename "$recorded")
    if ! cmp "$recorded" "$work/dxvk/$name"; then
        echo "same-recording: $name differs between Wine's Direct3D 11 and DXVK" >&2
        exit 1
    fi
    count=$((count + 1))
    echo "$name: $(stat -c %s "$recorded") bytes, identical on both"
done
if [ "$count" -ne 1 ] || [ "$(ls "$work/dxvk"/*.avi | wc -l)" -ne 1 ]; then
    echo "same-recording: expected one recording from each run:" >&2
    ls -l "$work/wined3d" "$work/dxvk" >&2
    exit 1
fi
rm -rf "$work"
