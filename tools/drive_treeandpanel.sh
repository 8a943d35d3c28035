#!/bin/sh
# Drives the installed program under openbox on Xvfb through the category
# tree, the property panel and a note window, each road followed by typing.
# First run: "Welcome to TolvarNote" in its own window while Getting Started
# is renamed with F2 in the tree (the window's category button must name it
# anew); "Categories, tags and dates" in a tab and Welcome in its grid
# cell, the tab and then the note list brought to the front (the property
# panel must show the cell's note again); in the tab, Add Tag from the
# panel's Tags box, a name and Return, then a word typed at once (it must
# land in the tab's note); Ctrl+P on Recipes, Escape, F2 and a name (the
# category must be renamed); a short drag of Ideas, then Ctrl+N and a word
# (the note list, the status bar and the new note must be Ideas'); the same
# Ctrl+P, Escape, F2 in the tag tree. Second run: two copies A and B of the
# store "example" (tools/fake_cloud_service.py as the cloud); A adds two
# sub-categories under Travel and two under Recipes > Baking, Sync All; B,
# with Recipes open and Baking current, Sync All: Travel and Baking must
# show their expand arrows. Pictures and a log go to the folder given
# (default /tmp/treeandpanel). Needs a build in build/, xvfb-run, openbox,
# xdotool, ImageMagick's import, python3, sqlite3, unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
common="$tools/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/treeandpanel}"
rm -f "$out"/*.png "$out/log.txt" "$out"/app-*.log
build="$(cd "$tools/../build" && pwd)"
stores=""

drive_installed_run "$build" "$out" <<'STEPS'
# The category button of the note window, enlarged.
button() { import -window root -crop 260x40+$((WX + WWIDTH - 260))+$WY "$drive_shots/$1.png"; }

# Getting Started chosen; Welcome (the first card) in its own window.
click 100 129; sleep 1.5
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 2.5
note=$(xdotool getactivewindow)
eval "$(xdotool getwindowgeometry --shell "$note" | sed 's/^/W/')"
button 01-window-button-before
# F2 on Getting Started in the main window's tree, a new name.
xdotool windowactivate --sync "$win"; sleep 0.5
click 100 129; sleep 1
xdotool key F2; sleep 1
xdotool key ctrl+a; xdotool type --delay 30 "Start Here"; xdotool key Return; sleep 1
xdotool windowactivate --sync "$note"; sleep 0.5
shot 02-window-after-rename 0
button 02-window-button-after
log "note window's button after F2: see 02-window-button-after.png"
xdotool key ctrl+w; sleep 1

# "Categories, tags and dates" in a tab; back to the list, Welcome in its
# cell; the tab, then the list again.
xdotool windowactivate --sync "$win"; sleep 0.5
click 760 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
click 375 56; sleep 1.5
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 600 56; sleep 1.5
shot 03-tab-in-front 0
click 375 56; sleep 1.5
shot 04-list-back-cell-open 0

# In the tab: a word at its end, Add Tag from the panel's Tags box, a name
# and Return, a word at once.
click 600 56; sleep 1.5
click 500 320; sleep 0.5
xdotool key ctrl+End; xdotool type --delay 30 " tagbefore"
click 1033 105 3; sleep 1
shot 05-tags-box-menu 0
xdotool key Down Return; sleep 1
xdotool type --delay 30 "Holiday"; xdotool key Return; sleep 1.5
xdotool type --delay 30 " tagafter"
shot 06-after-add-tag 1
xdotool key ctrl+s; sleep 1

# Ctrl+P on Recipes, Escape, F2 and a name.
click 100 166; sleep 1.5
xdotool key ctrl+p; sleep 2
shot 07-property-page 0
xdotool key Escape; sleep 1
xdotool key F2; sleep 1
xdotool key ctrl+a; xdotool type --delay 30 "Cooking"; xdotool key Return; sleep 1
shot 08-after-escape-f2 0

# Getting Started (now Start Here) browsed; a short drag of Ideas; Ctrl+N
# and a word.
click 100 129; sleep 1.5
at 110 210; xdotool mousedown 1; sleep 0.2
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative 0 3; sleep 0.05; done
sleep 0.3; xdotool mouseup 1; sleep 1.5
shot 09-after-short-drag 0
xdotool key ctrl+n; sleep 2
xdotool type --delay 30 "dragnote"
shot 10-after-ctrl-n 1
xdotool key ctrl+s; sleep 1

# The tag tree: its first tag, Ctrl+P, Escape, F2 and a name.
click 166 56; sleep 1.5
click 120 118; sleep 1
xdotool key ctrl+p; sleep 2
xdotool key Escape; sleep 1
xdotool key F2; sleep 1
xdotool key ctrl+a; xdotool type --delay 30 "Photos"; xdotool key Return; sleep 1
shot 11-tag-after-escape-f2 0
STEPS

# The words typed, the notes holding them, and the names given.
# shellcheck disable=SC2086 # one folder per run
python3 - "$out/log.txt" "$tools" $stores <<'PY'
import os, sqlite3, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from drive_notebodies import note_rows
words = ["tagbefore", "tagafter", "dragnote"]
found = {w: [] for w in words}
with open(sys.argv[1], "a") as log:
    for store in sys.argv[3:]:
        for title, category, trashed, body in note_rows(store):
            for w in words:
                if w in body:
                    found[w].append("%s in %s%s" % (title, category, " (in the Trash)" if trashed else ""))
        db = sqlite3.connect(os.path.join(store, "index.zns"))
        log.write("categories: %s\n" % ", ".join(r[0] for r in db.execute("SELECT name FROM category ORDER BY name")))
        log.write("tags: %s\n" % ", ".join(r[0] for r in db.execute("SELECT name FROM tag ORDER BY name")))
    for w in words:
        log.write("%s: %s\n" % (w, ", ".join(found[w]) or "NOT FOUND"))
PY

# Two copies: sub-categories made on A come to B by Sync All.
. "$tools/drive_fake_service.sh"
fake_example_copies
fake_copies_steps
cat >> "$work/steps.sh" <<'STEPS'
# A child of the tree row at (X, Y) of copy A, named $3.
child() { click "$1" "$2"; xdotool key alt+c; sleep 1.5; xdotool type --delay 40 "$3"; xdotool key Return; sleep 1; }
start A
start B
# B opens Recipes and makes Baking current.
on B
click 100 225
click 190 250
shot b1-before 0
on A
child 150 250 "Trip one"
child 150 250 "Trip two"
click 100 225
child 190 250 "Bread"
child 190 250 "Cakes"
shot a1-made 0
syncall
on B
syncall
shot b2-after-round 0
convert "$out/b2-after-round.png" -crop 300x260+70+120 +repage -scale 150% "$out/b2-tree.png"
STEPS
cat >> "$work/steps.sh" <<'STEPS'
kill $pidA $pidB 2>/dev/null || true
wait $pidA $pidB 2>/dev/null || true
kill $wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "pictures and log in $out"
cat "$out/log.txt"
