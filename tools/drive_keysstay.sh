#!/bin/sh
# Drives the installed program under openbox on Xvfb through the keys typed
# in an open editor and a tab brought back to the front.
# First run: in the grid's editor of the plain text note "Packing list",
# then of the rich note "Mountain lake weekend", a word at the end, then
# each key that moves or deletes in the text with a modifier (Alt+Left,
# Ctrl+PgDn, Alt+Delete, Meta+Delete, ...) and a word at once; then Ctrl+Return
# (Open In Tab) and a word; last Alt+Return (Open In Window) in the plain
# note's grid editor, a word, Alt+Left and a word. Second run: "Mountain lake weekend" opened in a
# tab, a line typed there; back to the note list, the note edited in its
# cell and the cell left by a click on the other card; a click on the note's
# tab and a word at once; then Ctrl+Shift+Tab from the other card's editor
# and a word. The note archives are then searched for every word. Pictures
# and a log go to the folder given (default /tmp/keysstay). Needs a build in
# build/, xvfb-run, openbox, xdotool, ImageMagick's import and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/keysstay}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
stores=""

# Each run starts from a fresh copy of the program and its example store,
# so that the cards stand where the clicks go: Mountain lake weekend first,
# Packing list second; Travel chosen in the tree.
run_steps() {
  drive_installed_copy "$build"
  stores="$stores $work/home/.local/share/TolvarNote/example"
  {
    echo ". \"$common\""
    echo "drive_installed_begin \"$work\" \"$out\""
    echo "click 88 180; sleep 1.5"
    cat
    echo "drive_stop"
  } > "$work/steps.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
}

# Every key, then a word named after it: "k" and the key without "+".
keys="alt+Left alt+Right ctrl+Up ctrl+Down alt+Up alt+Down ctrl+Prior ctrl+Next alt+Home alt+Delete ctrl+shift+Delete super+Delete alt+BackSpace"

run_steps <<STEPS
# The plain text note's grid editor.
at 762 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 762 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " plainstart"
for k in $keys; do xdotool key ctrl+End \$k; xdotool type --delay 20 " kp\$(echo \$k | tr -d '+')"; done
shot 01-plain-grid-editor-after-keys 2
xdotool key ctrl+End; xdotool type --delay 20 " plainbeforetab"
xdotool key ctrl+Return; xdotool type --delay 20 " plainaftertab"
shot 02-plain-open-in-tab 2
xdotool key ctrl+s; sleep 0.5
# Back to the note list: the rich note's grid editor.
click 375 56; sleep 1.5
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " richstart"
for k in $keys; do xdotool key ctrl+End \$k; xdotool type --delay 20 " kr\$(echo \$k | tr -d '+')"; done
shot 03-rich-grid-editor-after-keys 2
xdotool key ctrl+End; xdotool type --delay 20 " richbeforetab"
xdotool key ctrl+Return; xdotool type --delay 20 " richaftertab"
shot 04-rich-open-in-tab 2
xdotool key ctrl+s; sleep 1
click 375 56; sleep 1.5
shot 05-note-list 1
# Alt+Return (Open In Window) in the plain text note's grid editor, a word
# at once, then a key of the text and a word in the window.
at 762 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 762 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " plainbeforewin"
xdotool key alt+Return; xdotool type --delay 20 " plainafterwin"
xdotool key alt+Left; xdotool type --delay 20 " kwaltLeft"
shot 06-plain-open-in-window 2
xdotool key ctrl+w; sleep 1.5
STEPS

run_steps <<STEPS
# Mountain lake weekend in a tab, a line at its end.
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " tabline"
# Back to the note list; the note edited in its cell, the cell left by a
# click on the other card: the tab behind loads the note again.
click 375 56; sleep 1.5
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " cellword"
click 762 200; sleep 2
shot 07-cell-left 0
# A click on the note's tab, a word at once.
click 552 56; xdotool type --delay 20 " aftertabclick"
shot 08-after-tab-click 2
# Back to the list; Ctrl+Shift+Tab from the other card's editor, a word.
click 375 56; sleep 1.5
at 762 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 762 300; sleep 0.5
xdotool key ctrl+shift+Tab; xdotool type --delay 20 " afterctrlshifttab"
shot 09-after-ctrl-shift-tab 2
xdotool key ctrl+s; sleep 1
STEPS

# Every word typed, and the notes holding it.
# shellcheck disable=SC2086 # one folder per run
python3 - "$out/log.txt" "$keys" "$(dirname "$common")" $stores <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from drive_notebodies import note_bodies
keys = sys.argv[2].split()
words = (["plainstart"] + ["kp" + k.replace("+", "") for k in keys] + ["plainbeforetab", "plainaftertab", "plainbeforewin", "plainafterwin", "kwaltLeft"]
         + ["richstart"] + ["kr" + k.replace("+", "") for k in keys] + ["richbeforetab", "richaftertab"]
         + ["tabline", "cellword", "aftertabclick", "afterctrlshifttab"])
found = {w: [] for w in words}
for store in sys.argv[4:]:
    for title, trashed, body in note_bodies(store):
        for w in words:
            if w in body:
                found[w].append(title + (" (in the Trash)" if trashed else ""))
with open(sys.argv[1], "a") as log:
    for w in words:
        log.write("%s: %s\n" % (w, ", ".join(found[w]) or "NOT FOUND"))
PY
cat "$out/log.txt"
