#!/bin/sh
# Drives the installed program under openbox on Xvfb through the commands
# given in a note's tab or window and an editor closed in its cell, each
# followed at once by typing.
# First run: Travel > "Mountain lake weekend" opened in a tab (Ctrl+Return),
# a word at its end, a right click in the text, Choose category > its first
# entry, a word at once; then the same with the plain text note "Packing
# list"; then in that tab Add Tag > its first entry, a background colour,
# and a word selected by a double click made its title, each followed by a
# word. Second run: "Mountain lake weekend" in its own window (Alt+Return)
# with "Packing list"'s tab in front of the main window; Choose category
# from the window's text menu and from its category button, each followed by
# a word. Third run: a card opened in its cell, a word, the cell editor's
# close button, then Space and a word; the same for the plain note; then a
# note's tab clicked with the keyboard in the category tree and a word. The
# note archives are then searched for every word. Pictures and a log go to
# the folder given (default /tmp/tabcommands). Needs a build in build/,
# xvfb-run, openbox, xdotool, ImageMagick's import and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tabcommands}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
stores=""

# Each run starts from a fresh copy of the program and its example store,
# so that the cards stand where the clicks go: Mountain lake weekend first,
# Packing list second; Travel chosen in the tree. The main window's state
# is logged at its end.
run_steps() {
  steps=$(cat)
  drive_installed_run "$build" "$out" <<END
$steps
log "main window state: \$(xprop -id \$win _NET_WM_STATE)"
END
}

run_steps <<STEPS
# chooseInTab KIND BEFORE AFTER: the first card of Travel in a tab, a word,
# Choose category > Ideas from its text menu, a word at once.
chooseInTab() {
  click 400 200; sleep 0.5
  xdotool key ctrl+Return; sleep 2
  xdotool key ctrl+End; xdotool type --delay 20 " \$2"
  click 600 400 3; sleep 1
  xdotool key Down Down Down Right; sleep 0.8
  shot \$1-tab-choose-category 0
  xdotool key Return; xdotool type --delay 20 " \$3"
  shot \$1-tab-after 2
}
chooseInTab 01-rich richtabbefore richtabafter
xdotool key ctrl+s; sleep 1
# The plain note: the first card of Travel now.
click 375 56; sleep 1.5
shot 02-list-after-move 0
chooseInTab 03-plain plaintabbefore plaintabafter
# Add Tag, its first entry.
click 600 400 3; sleep 1
xdotool key Down Down Down Down Right; sleep 0.8
shot 06-plain-tab-add-tag 0
xdotool key Return; xdotool type --delay 20 " aftertag"
shot 07-plain-tab-after-tag 2
# A background colour from the editor's colour button.
click 331 88; sleep 1
shot 08-plain-tab-colour-menu 0
xdotool key Down Down Return; xdotool type --delay 20 " aftercolour"
shot 09-plain-tab-after-colour 2
# "Camera" selected by a double click and made the title.
at 345 225; xdotool click --repeat 2 --delay 80 1; sleep 0.5
click 345 225 3; sleep 1
xdotool key Up; sleep 0.5
shot 10-plain-tab-set-as-title 0
xdotool key Return; xdotool type --delay 20 " aftertitle"
shot 11-plain-tab-after-title 2
xdotool key ctrl+s; sleep 1
click 375 56; sleep 1.5
shot 12-list-at-the-end 0
STEPS

run_steps <<STEPS
# "Mountain lake weekend" in its own window; "Packing list" then opened in
# a tab of the main window, and the note window clicked back in front.
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 2.5
note=\$(xdotool getactivewindow)
eval "\$(xdotool getwindowgeometry --shell "\$note" | sed 's/^/W/')"
log "note window: \$WX,\$WY \${WWIDTH}x\${WHEIGHT}"
xdotool windowactivate --sync "\$win"; sleep 0.5
xdotool mousemove --sync \$((X + 762)) \$((Y + 230)); sleep 0.3; xdotool click 1; sleep 0.5
xdotool key ctrl+Return; sleep 2
xdotool windowactivate --sync "\$note"; sleep 0.5
xdotool mousemove --sync \$((WX + WWIDTH / 2)) \$((WY + WHEIGHT / 2)); sleep 0.3; xdotool click 1; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " winbefore"
shot 13-window-and-main-tab 0
xdotool click 3; sleep 1
xdotool key Down Down Down Right; sleep 0.8
shot 14-window-choose-category 0
xdotool key Return; xdotool type --delay 20 " winafter"
shot 15-window-after 2
# The window's category button, Travel chosen by the mouse.
xdotool mousemove --sync \$((WX + WWIDTH - 120)) \$((WY + 16)); sleep 0.3; xdotool click 1; sleep 1
shot 16-window-category-button 0
xdotool mousemove --sync \$((WX + WWIDTH - 95)) \$((WY + 72)); sleep 0.3; xdotool click 1
xdotool type --delay 20 " winbutton"
shot 17-window-after-button 2
xdotool key ctrl+s; sleep 1
xdotool key ctrl+w; sleep 1
drive_main_window activate
shot 18-main-window-after 1
STEPS

run_steps <<STEPS
# The rich note opened in its cell, a word, the editor's close button, then
# Space and a word; the same with the plain note.
# closeCell CARD_X KIND BEFORE AFTER
closeCell() {
  at \$1 200; xdotool click --repeat 2 --delay 80 1; sleep 2
  click \$1 300; sleep 0.5
  xdotool key ctrl+End; xdotool type --delay 20 " \$3"
  shot \$2-cell-open 1
  click \$((\$1 + 167)) 121; xdotool type --delay 20 " \$4"
  shot \$2-cell-closed 2
  log "after the \$2 cell's close button: \$(xprop -id \$win _NET_WM_STATE)"
}
closeCell 400 19-rich cellrich afterclose
closeCell 762 20-plain cellplain afterplainclose
# Escape in an open cell editor.
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " escword"
xdotool key Escape; xdotool type --delay 20 " afteresc"
shot 21-rich-cell-escape 2
xdotool key ctrl+s; sleep 1
# A note's tab clicked with the keyboard in the category tree.
click 762 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " tabline"
click 375 56; sleep 1.5
click 88 180; sleep 1.5
shot 22-tree-has-keys 0
click 552 56; xdotool type --delay 20 " aftertreeclick"
shot 23-after-tab-click 2
xdotool key ctrl+s; sleep 1
STEPS

# Every word typed, and the notes holding it.
# shellcheck disable=SC2086 # one folder per run
python3 - "$out/log.txt" "$(dirname "$common")" $stores <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from drive_notebodies import note_rows
words = ["richtabbefore", "richtabafter", "plaintabbefore", "plaintabafter", "aftertag", "aftercolour",
         "aftertitle", "winbefore", "winafter", "winbutton", "cellrich", "afterclose", "cellplain",
         "afterplainclose", "escword", "afteresc", "tabline", "aftertreeclick"]
found = {w: [] for w in words}
for store in sys.argv[3:]:
    for title, category, trashed, body in note_rows(store):
        for w in words:
            if w in body:
                found[w].append("%s in %s%s" % (title, category, " (in the Trash)" if trashed else ""))
with open(sys.argv[1], "a") as log:
    for w in words:
        log.write("%s: %s\n" % (w, ", ".join(found[w]) or "NOT FOUND"))
PY

cat "$out/log.txt"
