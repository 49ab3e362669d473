#!/bin/sh
# run-in-prefix.sh PREFIX PROGRAM ARGS... -- runs PROGRAM under Wine in the prefix prefix.sh
# gives the test for PREFIX, and exits with its exit code.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
WINEPREFIX=$("$here/prefix.sh" "$1")
shift
export WINEPREFIX WINEDEBUG=-all
status=0
setarch -R wine "$@" || status=$? # without address randomisation (the README says why)
# The prefix's Wine ends before the X server it was started on: the next test on this prefix
# must not meet it half gone.
wineserver -w
exit "$status"
