#!/bin/sh
# Pictures of the editor frame and the detached note window, under Xvfb.
# Usage: tools/screenshots.sh [build folder] [output folder]
BUILD=${1:-build}
OUT=${2:-shots}
mkdir -p "$OUT"
TEST=$(find "$BUILD" -name tst_znoteeditor -type f | head -1)
TOLVARNOTE_SHOTS=$(cd "$OUT" && pwd) QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$TEST" closeSavesAndDeletes
ls "$OUT"
