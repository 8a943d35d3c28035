#!/bin/sh
# Drives the installed program under openbox on Xvfb through words typed at
# once into a note just opened, Shift+Tab in the editors, Escape in the
# Preference window and Ctrl+S in the rich editor's Find box.
# "Mountain lake weekend" has its heading taken away in its cell (Ctrl+Home
# and Delete 22 times), so that its picture comes first; the note is
# then opened again by a double click on its card and a word typed at once,
# again with Ctrl+End first, then in a tab (Ctrl+Return) and in a window
# (Alt+Return), a word at once each. The plain text note "Packing list" in
# its cell, in a tab and in a window, and the rich note in its cell: a word,
# Shift+Tab and a word. Tools > Preference, then Escape, and a word typed
# after it. Last, a word typed in the rich note's cell, Ctrl+F, Ctrl+S in
# the Find box, and the program killed at once: the word is in the note only
# if that Ctrl+S wrote it. The note archives are then searched for every
# word. Pictures and a log go to the folder given (default
# /tmp/typedatonce). Needs a build in build/, xvfb-run, openbox, xdotool,
# ImageMagick's import and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/typedatonce}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"

# A fresh copy of the program and its example store, so that the cards
# stand where the clicks go: Mountain lake weekend first, Packing list
# second; Travel chosen in the tree.
drive_installed_copy "$build"
store="$work/home/.local/share/TolvarNote/example"
{
  echo ". \"$common\""
  echo "drive_installed_begin \"$work\" \"$out\""
  echo "click 88 180; sleep 1.5"
  cat
} > "$work/steps.sh" <<STEPS
# The heading of Mountain lake weekend taken away: its picture comes first.
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+Home; xdotool key --repeat 22 --delay 30 Delete; sleep 0.5
xdotool key ctrl+s; sleep 1
shot 01-heading-taken-away 0
# Left by a click on the other card, then opened again by a double click
# on its card and a word typed at once.
click 762 200; sleep 2
at 400 200; xdotool click --repeat 2 --delay 80 1; xdotool type --delay 20 "cellatonce "
shot 02-word-at-once-in-the-cell 2
click 762 200; sleep 2
at 400 200; xdotool click --repeat 2 --delay 80 1; xdotool key ctrl+End; xdotool type --delay 20 " cellafterctrlend"
shot 03-word-after-ctrl-end-in-the-cell 2
click 762 200; sleep 2
# In a tab and in a window of its own, a word at once.
click 400 200; sleep 0.5
xdotool key ctrl+Return; xdotool type --delay 20 "tabatonce "
shot 04-word-at-once-in-a-tab 2
click 375 56; sleep 1.5
click 400 200; sleep 0.5
xdotool key alt+Return; xdotool type --delay 20 "windowatonce "
shot 05-word-at-once-in-a-window 2
xdotool key ctrl+w; sleep 1.5
drive_main_window activate
# Shift+Tab in Packing list: in its cell, in a tab, in a window.
at 762 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 762 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " cellbeforeshifttab"
xdotool key shift+Tab; xdotool type --delay 20 "cellaftershifttab"
shot 06-shift-tab-in-the-plain-cell 2
click 400 200; sleep 2
click 762 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " tabbeforeshifttab"
xdotool key shift+Tab; xdotool type --delay 20 "tabaftershifttab"
shot 07-shift-tab-in-the-plain-tab 2
click 375 56; sleep 1.5
click 762 200; sleep 0.5
xdotool key alt+Return; sleep 2
xdotool key ctrl+End; xdotool type --delay 20 " windowbeforeshifttab"
xdotool key shift+Tab; xdotool type --delay 20 "windowaftershifttab"
shot 08-shift-tab-in-the-plain-window 2
xdotool key ctrl+w; sleep 1.5
drive_main_window activate
# Shift+Tab in the rich note's cell.
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " richbeforeshifttab"
xdotool key shift+Tab; xdotool type --delay 20 "richaftershifttab"
shot 09-shift-tab-in-the-rich-cell 2
# Tools > Preference, Escape, a word.
at 417 23; sleep 1.2; click 474 75; sleep 2
shot 10-preference 0
xdotool key Escape; sleep 1
echo "Preference windows shown after Escape: \$(xdotool search --onlyvisible --name 'Preference' | wc -l)" >> "$out/log.txt"
xdotool type --delay 20 " afterpreference"
shot 11-after-escape-in-the-preference 2
# A word, Ctrl+F, Ctrl+S in the Find box, and the program killed at once.
click 400 300; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 20 " savedfromfindbox"
xdotool key ctrl+f; sleep 1.5
shot 12-find-box 0
xdotool key ctrl+s; sleep 1.5
shot 13-after-ctrl-s-in-the-find-box 0
kill -9 "\$pid"
kill "\$wm" 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"

# Every word typed, and the notes holding it.
python3 - "$out/log.txt" "$store" "$(dirname "$common")" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from drive_notebodies import note_bodies
words = ["cellatonce", "cellafterctrlend", "tabatonce", "windowatonce",
         "cellbeforeshifttab", "cellaftershifttab", "tabbeforeshifttab", "tabaftershifttab",
         "windowbeforeshifttab", "windowaftershifttab", "richbeforeshifttab", "richaftershifttab",
         "afterpreference", "savedfromfindbox"]
found = {w: [] for w in words}
tabbed = []
for title, trashed, body in note_bodies(sys.argv[2]):
    for w in words:
        if w in body:
            found[w].append(title + (" (in the Trash)" if trashed else ""))
    for where in ("cell", "tab", "window", "rich"):
        if (where + "beforeshifttab\t") in body or (where + "beforeshifttab<span") in body:
            tabbed.append(where)
    if title == "Mountain lake weekend":
        start = body.find("<body")
        with open(sys.argv[1], "a") as log:
            log.write("Mountain lake weekend begins: %s\n" % body[start:start + 160].replace("\n", " "))
with open(sys.argv[1], "a") as log:
    for w in words:
        log.write("%s: %s\n" % (w, ", ".join(found[w]) or "NOT FOUND"))
    log.write("a tab typed by Shift+Tab in: %s\n" % (", ".join(tabbed) or "none"))
PY
cat "$out/log.txt"
