#!/bin/sh
# Pictures of the program's windows and widgets for review, written to the
# folder given (default /tmp/tolvarnote-shots). Needs a build in build/ and
# xvfb-run. Each listed test program saves its pictures when
# TOLVARNOTE_SHOT_DIR is set.
set -e
out="${1:-/tmp/tolvarnote-shots}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "$0")/../build/tests"
for t in tst_zmainmenubar_x11 tst_zwidgetgallery tst_zrichwidgets tst_norwegianwoodstyle tst_zdndtoolbar tst_ztipswidget; do
  if [ -x "./$t" ]; then
    TOLVARNOTE_SHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" "./$t" >/dev/null
  fi
done
echo "pictures in $out:"
ls "$out"
