#!/bin/sh
# on-xvfb.sh COMMAND ARGS... -- runs COMMAND on a private X server (Xvfb, one 1280 x 1024 screen),
# then stops the server, and exits with COMMAND's exit code.
#
# The server picks a free display number itself (-displayfd): tests started side by side never
# reach for the same number, as two xvfb-run -a started at once can.
set -eu
work=$(mktemp -d)
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
waited=0
# The number is written, with a newline, once the server takes connections.
until [ "$(wc -l <"$work/display")" -ge 1 ]; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$waited" -ge 600 ]; then
        echo "on-xvfb: Xvfb did not start:" >&2
        cat "$work/log" >&2
        exit 1
    fi
    sleep 0.05
    waited=$((waited + 1))
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
