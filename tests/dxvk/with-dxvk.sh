#!/bin/sh
# with-dxvk.sh PREFIX PROGRAM ARGS... -- runs PROGRAM under Wine in PREFIX with DXVK as its
# Direct3D 11 (over the system's Vulkan: Mesa's lavapipe where there is no GPU), and fails unless
# the process really loaded DXVK's d3d11.dll and dxgi.dll, so that a run that silently fell back
# to Wine's own Direct3D never passes for one under DXVK. Exits with PROGRAM's exit code otherwise.
#
# PREFIX is a prefix of its own: the program loads d3d11.dll from the system folder, so DXVK's
# DLLs go there (fetched and cached by fetch-dxvk.sh), where they would replace Wine's for every
# other test sharing the prefix.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
cache="$repo/build/dxvk-cache"
"$repo/tests/dxvk/fetch-dxvk.sh" "$cache"

WINEPREFIX=$("$repo/tests/wine/prefix.sh" "$1")
export WINEPREFIX
shift
system32="$WINEPREFIX/drive_c/windows/system32"
if ! grep -q '^"Desktop"="Default"' "$WINEPREFIX/user.reg"; then
    # Every program runs in a Wine virtual desktop, whose display modes carry a refresh rate.
    # Xvfb's mode has none (Wine reports 0 Hz), and DXVK divides by it when it paces a
    # presentation with VSync: the program would die in dxgi.dll.
    # setarch -R: Wine without address randomisation (the README says why).
    WINEDEBUG=-all setarch -R wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ \
        /d 1280x1024 /f >/dev/null 2>&1
    WINEDEBUG=-all setarch -R wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f \
        >/dev/null 2>&1
    wineserver -w
fi
for dll in d3d11 dxgi; do
    cmp -s "$cache/dll/$dll.dll" "$system32/$dll.dll" || cp "$cache/dll/$dll.dll" "$system32/$dll.dll"
done

# Wine's loader names each DLL it loads and whether it is native or builtin (the loaddll channel,
# on stderr); the rest of the program's error output is passed on after it ends.
loads=$(mktemp)
trap 'rm -f "$loads"' EXIT
status=0
WINEDEBUG=-all,+loaddll DXVK_LOG_LEVEL=none WINEDLLOVERRIDES="d3d11,dxgi=n;mscoree,mshtml=" \
    setarch -R wine "$@" 2>"$loads" || status=$?
# The prefix's Wine ends before the X server it was started on (run-in-prefix.sh).
wineserver -w
grep -v ':loaddll:' "$loads" >&2 || true
for dll in d3d11 dxgi; do
    if ! grep -qi "loaddll:.*system32\\\\\\\\$dll\.dll.*: native" "$loads"; then
        echo "with-dxvk: the program did not load DXVK's $dll.dll (native, from the system folder):" >&2
        grep -i "$dll\.dll" "$loads" >&2 || echo "  (it loaded no $dll.dll at all)" >&2
        exit 1
    fi
done
exit "$status"
