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
for t in tst_zmainmenubar_x11 tst_zwidgetgallery tst_zpickergallery tst_zrichwidgets tst_norwegianwoodstyle tst_zdndtoolbar tst_ztipswidget tst_zcatalogview_x11 tst_znoteeditor tst_znotecelldelegate tst_znotelistview tst_znotelistactions tst_znotesearchbox tst_zobjectpool tst_ztageditor tst_zitemproperty tst_zpropertyplugin tst_htmleditorcommands_x11 tst_zinsertdialogs_x11 tst_zsnapshotdialog tst_znotehistory tst_zstorewizard tst_zaccountinfo tst_zsettingstore; do
  if [ -x "./$t" ]; then
    TOLVARNOTE_SHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" "./$t" >/dev/null
  fi
done
# The whole main window as the launcher shows it, on a fresh profile.
app="$(cd .. && pwd)/app/tolvarnote"
if [ -x "$app" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "
    \"$app\" >/dev/null 2>&1 & pid=\$!
    sleep 3
    import -window root \"$out/mainwindow.png\"
    kill \$pid; wait \$pid" || true
fi
echo "pictures in $out:"
ls "$out"
