#!/bin/sh
# Saves pictures of the library's docking widgets and settings window into
# the folder given (default: ./shots). Run from the source tree after a build.
set -e
out=${1:-shots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "$0")/../build"
TOLVAR_SHOTS="$out" QT_QPA_PLATFORM=offscreen ./tests/tst_zwidgetgallery
echo "pictures in $out"
