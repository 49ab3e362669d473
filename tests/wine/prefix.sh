#!/bin/sh
# prefix.sh PREFIX -- prints the Wine prefix a test is to use for PREFIX, made ready.
#
# When ctest runs the Wine tests side by side it gives each a slot of the "wine" resource
# (CTEST_RESOURCE_GROUP_0_WINE="id:N,slots:1"): two Wine sessions on one prefix break each other,
# so a test in slot N uses PREFIX-N instead. A missing prefix is made as a copy of a template
# made once beside it: wineboot takes 15 s or more, a copy about 2 s. The template has crash
# dialogs off, so an unhandled exception ends the program instead of waiting for a click.
# Needs an X display (DISPLAY) the first time.
set -eu
prefix=$1
slot=$(printf '%s' "${CTEST_RESOURCE_GROUP_0_WINE:-}" | sed -n 's/^id:\([A-Za-z0-9]*\),.*/\1/p')
[ -z "$slot" ] || prefix="$prefix-$slot"

if [ ! -f "$prefix/system.reg" ]; then
    template="$(dirname "$prefix")/wineprefix-template"
    (
        flock 9
        if [ ! -f "$template/system.reg" ]; then
            rm -rf "$template"
            # setarch -R: Wine without address randomisation (the README says why).
            WINEPREFIX="$template" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" setarch -R wineboot -i \
                >/dev/null 2>&1 || true
            WINEPREFIX="$template" WINEDEBUG=-all setarch -R wine reg add 'HKCU\Software\Wine\WineDbg' \
                /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
            # The registry reaches its files only when the prefix's wineserver ends.
            WINEPREFIX="$template" wineserver -w
        fi
    ) 9>"$template.lock"
    if [ ! -f "$template/system.reg" ]; then
        echo "prefix.sh: wineboot could not make the Wine prefix $template" >&2
        exit 1
    fi
    rm -rf "$prefix" "$prefix.partial"
    cp -a "$template" "$prefix.partial"
    mv "$prefix.partial" "$prefix"
fi
printf '%s\n' "$prefix"
