#!/bin/sh
# Drives imports, a pool action and F3 given while a note's tab or a grid
# cell is in front, in the installed program under openbox on Xvfb, each
# followed at once by typing.
# First run: Travel's first card ("Mountain lake weekend") put in the pool
# (Ctrl+S in the grid), then opened in a tab (Ctrl+Return), a word at its
# end; File > Import From FileSystem of a folder of two files, started, the
# dialog closed, a word; File > Import EverNote File of a one-note file, the
# previews dialog left to close itself, a word; F3 (no search made yet), a
# word; the pool's Paste To Current Category clicked, a word. Second run: the
# same card opened in its cell, a word; Import From FileSystem of a folder
# with a sub folder, its structure kept, a word; F3, a word. Third run:
# Travel given a script that asks for the lists to be read again for every
# note put into it; the card in a tab, a word, the files imported, a word.
# Fourth run:
# the card in its own window, F3 and Search from the text's menu with
# nothing to find, each followed by a word; the plain "Packing list" in a
# tab, F3, a word; Travel clicked in the tree shows the list. The note
# archives are then searched for every word, and the notes Travel holds are
# listed. Pictures and a log go to the folder given (default
# /tmp/tolvarnote-importfront). Needs a build in build/, xvfb-run, openbox,
# xdotool, ImageMagick's import and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-importfront}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
STARTX=${STARTX:-463} STARTY=${STARTY:-82}
KEEPX=${KEEPX:-38} KEEPY=${KEEPY:-102} FOLDERX=${FOLDERX:-291} FOLDERY=${FOLDERY:-21}
sources=$(mktemp -d)
mkdir -p "$sources/files" "$sources/pages/maps"
echo "rope and tent" > "$sources/files/gear.txt"
echo "<p>the first day</p>" > "$sources/files/day one.htm"
echo "<p>the pages' first day</p>" > "$sources/pages/day.htm"
echo "<p>the route</p>" > "$sources/pages/maps/route.html"
cat > "$sources/trip.enex" <<'ENEX'
<?xml version="1.0" encoding="UTF-8"?>
<en-export><note><title>From elsewhere</title><content><![CDATA[<en-note><div>imported words</div></en-note>]]></content></note></en-export>
ENEX
stores=""

# Each run starts from a fresh copy of the program and its example store,
# Travel chosen in the tree.
run_steps() {
  steps=$(cat)
  drive_installed_run "$build" "$out" <<END
STARTX=$STARTX STARTY=$STARTY KEEPX=$KEEPX KEEPY=$KEEPY FOLDERX=$FOLDERX FOLDERY=$FOLDERY
# importFs FOLDER KEEP: File > Import From FileSystem of FOLDER into Travel
# (its structure kept when KEEP is keep), started, and closed once done.
importFs() {
  at 248 23; sleep 1.5
  click 353 273; sleep 3
  imp=\$(xdotool search --sync --onlyvisible --name '^Import From Filesystem\$' | head -1)
  eval "\$(xdotool getwindowgeometry --shell "\$imp" | sed 's/^/I/')"
  if [ "\$2" != keep ]; then
    xdotool mousemove --sync \$((IX + KEEPX)) \$((IY + KEEPY)); sleep 0.3; xdotool click 1; sleep 0.5
  fi
  xdotool mousemove --sync \$((IX + FOLDERX)) \$((IY + FOLDERY)); sleep 0.3; xdotool click 1; sleep 3
  xdotool key ctrl+a; xdotool type --delay 20 "\$1"; sleep 0.5; xdotool key Return; sleep 2
  xdotool mousemove --sync \$((IX + STARTX)) \$((IY + STARTY)); sleep 0.3; xdotool click 1
  sleep 5
  shot "\$3-import-done" 0
  xdotool key Escape; sleep 1.5
}
# logFocus WHAT: the window that has the keyboard.
logFocus() { log "\$1: keyboard in \$(xdotool getwindowfocus getwindowname)"; }
$steps
log "main window state: \$(xprop -id \$win _NET_WM_STATE)"
END
}

run_steps <<STEPS
# The first card in the pool, then in a tab, a word.
click 400 200; sleep 0.5
xdotool key ctrl+s; sleep 1
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " tabbefore"
shot 01-tab-typed 1
importFs "$sources/files" flat 02-tab-fs
logFocus "tab, after the file-system import"
xdotool type --delay 20 " afterfsimport"
shot 03-tab-after-fs-import 1
# File > Import EverNote File; the file dialog answered by its name field.
at 248 23; sleep 1.5
click 353 298; sleep 3
shot 04-enex-file-dialog 0
xdotool type --delay 20 "$sources/trip.enex"; xdotool key Return
sleep 2
shot 05-enex-previews 0
sleep 8
logFocus "tab, after the ENEX import"
xdotool type --delay 20 " afterenex"
shot 06-tab-after-enex 1
xdotool key F3; xdotool type --delay 20 " afterf3"
shot 07-tab-after-f3 1
# The pool's Paste To Current Category (at the left of its tool bar).
shot 08-pool 0
click ${PASTEX:-204} ${PASTEY:-357}; sleep 1
xdotool type --delay 20 " afterpaste"
shot 09-tab-after-paste 1
xdotool key ctrl+s; sleep 1
click 375 56; sleep 1.5
shot 10-list-at-the-end 0
STEPS

run_steps <<STEPS
# The first card opened in its cell, a word.
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " cellbefore"
shot 11-cell-typed 1
importFs "$sources/pages" keep 12-cell-pages
logFocus "cell, after the folder import"
xdotool type --delay 20 " aftercellimport"
shot 13-cell-after-import 1
xdotool key F3; xdotool type --delay 20 " aftercellf3"
shot 14-cell-after-f3 1
xdotool key ctrl+s; sleep 1
STEPS

run_steps <<STEPS
# Tools > Script Editor gives Travel a script that asks for the lists to be
# read again for every note put into it; the script editor's tab is closed.
at 417 23; sleep 1.2
click 474 52; sleep 2
click 600 300
xdotool type --delay 5 "var s = tolvarnotestore['default']; var r = s.getRootCategory(); var t = '(function(c){ tolvarnotegui.onCatalogRefresh(); })'; for (var i = 0; i < r.getChildNum(); ++i) { var c = r.getChild(i); if (c.getName() == 'Travel') { c.setScript(t); s.approveScript(t); } }"
click \${RUN_X:-471} \${RUN_Y:-98}
shot 15-script-set 1
xdotool key ctrl+w; sleep 1
click 88 180; sleep 1.5
# The first card in a tab, a word; the files imported into Travel, each
# running its script; a word.
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " scripttab"
importFs "$sources/files" flat 16-script-import
logFocus "tab, after the import with Travel's script"
xdotool type --delay 20 " afterscriptimport"
shot 17-tab-after-script-import 1
xdotool key ctrl+s; sleep 1
STEPS

run_steps <<STEPS
# "Mountain lake weekend" in its own window: F3 (no search made yet), a
# word; Search from its text's menu, Return in the empty box and Escape, a
# word. The plain "Packing list" in a tab: the same.
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 2.5
note=\$(xdotool getactivewindow)
eval "\$(xdotool getwindowgeometry --shell "\$note" | sed 's/^/W/')"
xdotool mousemove --sync \$((WX + WWIDTH / 2)) \$((WY + WHEIGHT / 2)); sleep 0.3; xdotool click 1; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " winbefore"
xdotool key F3; xdotool type --delay 20 " winafterf3"
shot 18-window-after-f3 1
xdotool click 3; sleep 1
xdotool key Down Down; sleep 0.5
shot 19-window-text-menu 0
xdotool key Return; sleep 1
shot 20-window-search-box 0
xdotool key Return; sleep 0.5; xdotool key Escape; sleep 1
xdotool windowactivate --sync "\$note"; sleep 0.5
logFocus "note window, after Search with nothing to find"
xdotool type --delay 20 " winaftersearch"
shot 21-window-after-search 1
xdotool key ctrl+s; sleep 1
xdotool key ctrl+w; sleep 1
drive_main_window activate
click 762 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " plainbefore"
xdotool key F3; xdotool type --delay 20 " plainafterf3"
shot 22-plain-tab-after-f3 1
xdotool key ctrl+s; sleep 1
# The user's own navigation still shows the list: Travel clicked in the
# tree with the tab in front.
click 88 180; sleep 1.5
shot 23-tree-click-shows-list 0
STEPS

# Every word typed, and the notes holding it; what Travel holds.
# shellcheck disable=SC2086 # one folder per run
python3 - "$out/log.txt" "$(dirname "$common")" $stores <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from drive_notebodies import note_rows
words = ["tabbefore", "afterfsimport", "afterenex", "afterf3", "afterpaste", "cellbefore", "aftercellimport",
         "aftercellf3", "scripttab", "afterscriptimport", "winbefore", "winafterf3", "winaftersearch",
         "plainbefore", "plainafterf3"]
found = {w: [] for w in words}
with open(sys.argv[1], "a") as log:
    for store in sys.argv[3:]:
        rows = list(note_rows(store))
        log.write("notes of %s: %s\n" % (store, "; ".join("%s in %s" % (t, c) for t, c, _trashed, _b in rows)))
        for title, category, trashed, body in rows:
            for w in words:
                if w in body:
                    found[w].append("%s in %s%s" % (title, category, " (in the Trash)" if trashed else ""))
    for w in words:
        log.write("%s: %s\n" % (w, ", ".join(found[w]) or "NOT FOUND"))
PY

cat "$out/log.txt"
