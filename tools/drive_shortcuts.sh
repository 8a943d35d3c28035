#!/bin/sh
# Drives the installed program under openbox on Xvfb through keys that must
# run one command each, in five runs on fresh copies of the example store:
# 1. Ctrl+N and a line typed at once right after a category was renamed
#    (F2), added as a child (Alt+C) or as a sibling (Alt+S) in the tree;
# 2.-4. the grid's empty-area menu: New Note chosen with Down and Return,
#    with Ctrl+N while the menu is open and with the mouse, a line typed at
#    once after each; then one click on "click here to new note" in a new,
#    empty category and a line;
# 5. Ctrl+S in the Find box of the plain text note "Packing list"; the
#    show/hide key (Alt+Z) with the main window minimised and then behind an
#    xterm, a line typed into the window it brought forward each time.
# The note archives are then searched for every line, and the program's
# log for "Ambiguous shortcut". Pictures and a log go to the folder given
# (default /tmp/tolvarnote-shortcuts). Needs a build in build/, xvfb-run,
# openbox, xdotool, xterm, ImageMagick's import and python3. DISPLAY_NUM
# picks the display (default 41).
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-shortcuts}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
stores=""
logs=""

run_steps() {
  drive_installed_copy "$build"
  stores="$stores $work/home/.local/share/TolvarNote/example"
  logs="$logs $work/app.log"
  {
    echo ". \"$common\""
    echo "drive_installed_begin \"$work\" \"$out\""
    echo "typed() { xdotool type --delay 30 \"\$1\"; echo \"typed=\$1\" >> \"$out/log.txt\"; }"
    echo "click 88 180; sleep 1.5"
    cat
    echo "drive_stop"
  } > "$work/steps.sh"
  xvfb-run -n "${DISPLAY_NUM:-41}" -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
}

run_steps <<'STEPS'
echo "main window: $X,$Y ${WIDTH}x${HEIGHT}" >> "$out/log.txt"
xdotool key F2; sleep 0.5
xdotool type --delay 30 "Trips"; xdotool key Return
xdotool key ctrl+n; typed "line after renaming"
shot 01-ctrl-n-after-rename 3
click 88 180; sleep 1.5
xdotool key alt+c; sleep 0.5
xdotool type --delay 30 "Hikes"; xdotool key Return
xdotool key ctrl+n; typed "line after adding a child"
shot 02-ctrl-n-after-add-child 3
click 88 180; sleep 1.5
xdotool key alt+s; sleep 0.5
xdotool type --delay 30 "Cities"; xdotool key Return
xdotool key ctrl+n; typed "line after adding a sibling"
shot 03-ctrl-n-after-add-sibling 3
click 88 180; sleep 2
STEPS

# Travel holds two notes, side by side: the area below them is empty. Each
# road of its menu on a fresh copy, so that the area stays where it is.
run_steps <<'STEPS'
click 400 500; sleep 1
shot 04-empty-area-menu 0
xdotool key Down Return; typed "line after the menu's Return"
shot 05-after-menu-return 3
click 88 180; sleep 2
STEPS

run_steps <<'STEPS'
click 400 500; sleep 1
xdotool key ctrl+n; typed "line after the menu's Ctrl+N"
shot 06-after-menu-ctrl-n 3
click 88 180; sleep 2
STEPS

run_steps <<'STEPS'
click 400 500; sleep 1
xdotool mousemove_relative 40 10; sleep 0.3; xdotool click 1
typed "line after the menu clicked"
shot 07-after-menu-click 3
# A new, empty category: one click on its "click here to new note".
click 88 180; sleep 1.5
xdotool key alt+c; sleep 0.5
xdotool type --delay 30 "Empty"; xdotool key Return; sleep 1.5
shot 08-empty-category 0
click 400 300
typed "line after one click"
shot 09-after-one-click 3
click 88 180; sleep 2
STEPS

run_steps <<'STEPS'
# Packing list, the second card: its text, then Ctrl+F and Ctrl+S in the
# Find box.
at 762 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 762 300; sleep 0.5
xdotool key ctrl+End Return; typed "typed before the Find box"
xdotool key ctrl+f; sleep 1
shot 10-find-box 0
xdotool key ctrl+s; sleep 1
shot 11-after-ctrl-s-in-find-box
xdotool key Escape; sleep 0.5
# Alt+Z with the main window minimised: it comes back.
xdotool windowminimize "$win"; sleep 1
shot 12-minimised 0
xdotool key alt+z; sleep 1.5
shot 13-after-alt-z-minimised
# Behind an xterm that covers it: it comes forward; a second press hides it.
xterm -geometry 200x60+0+0 & term=$!
sleep 2
shot 14-behind-xterm 0
xdotool key alt+z; sleep 1.5
shot 15-after-alt-z-behind
xdotool key alt+z; sleep 1.5
shot 16-after-second-alt-z
kill $term
STEPS

for l in $logs; do
  grep -c "Ambiguous shortcut" "$l" | sed 's/^/ambiguous shortcut lines: /' >> "$out/log.txt" || true
done
# Every line typed after a command, looked for in the stores' files.
python3 - "$out/log.txt" $stores <<'PY'
import glob, os, sys, zipfile
log, stores = sys.argv[1], sys.argv[2:]
texts = {}
for store in stores:
    for path in glob.glob(os.path.join(store, "**", "*"), recursive=True):
        if not os.path.isfile(path):
            continue
        try:
            with zipfile.ZipFile(path) as z:
                texts[path] = "".join(z.read(n).decode("utf-8", "replace") for n in z.namelist())
        except Exception:
            texts[path] = open(path, "rb").read().decode("utf-8", "replace")
lines = [l.split("=", 1)[1].strip() for l in open(log) if l.startswith("typed=")]
with open(log, "a") as out:
    for line in lines:
        where = sorted(set(os.path.basename(p) for p, t in texts.items() if line in t))
        out.write("%s: %s\n" % (line, ", ".join(where) if where else "IN NO NOTE"))
PY
cat "$out/log.txt"
