#!/bin/sh
# Pictures of the main window's parts for review, written to the folder given
# (default /tmp/tolvarnote-shots). Needs a build in build/ and xvfb-run.
set -e
out="${1:-/tmp/tolvarnote-shots}"
mkdir -p "$out"
cd "$(dirname "$0")/../build/tests"
TOLVARNOTE_SHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./tst_zmainmenubar_x11 >/dev/null
echo "pictures in $out:"
ls "$out"
