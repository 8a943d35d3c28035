#!/bin/sh
# Drives the installed program under openbox on Xvfb through the keys typed
# in the editors: Ctrl+N and a line at once in the grid's editor of the plain
# text note "Packing list" and of a rich note, then Ctrl+N with the category
# tree focused in a main window the window manager maximised; in a second
# run, Ctrl+N and a line in a centre tab of "Packing list". The note archives are then searched for every line. Pictures and a
# log go to the folder given (default /tmp/editorkeys). Needs a build in
# build/, xvfb-run, openbox, xdotool, xprop, ImageMagick's import and
# python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/editorkeys}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
stores=""

# Each run starts from a fresh copy of the program and its example store,
# so that the cards stand where the clicks go: Mountain lake weekend first,
# Packing list second.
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
  xvfb-run -n "${DISPLAY_NUM:-32}" -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
}

run_steps <<STEPS
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
# Ctrl+N in the grid's editor of the plain text note Packing list.
at 762 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 762 300; sleep 0.5
xdotool key ctrl+End Return type --delay 30 "typed into packing list"
xdotool key ctrl+n type --delay 30 "line after ctrl n in the plain grid editor"
shot 01-after-ctrl-n-plain-grid 3

# The same from the rich note Mountain lake weekend.
click 88 180; sleep 1.5
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End Return type --delay 30 "typed into mountain lake"
xdotool key ctrl+n type --delay 30 "line after ctrl n in the rich grid editor"
shot 02-after-ctrl-n-rich-grid 3

# Ctrl+N with the category tree focused in a maximised main window,
# maximised by the window manager (its window menu, Alt+Space).
xdotool key alt+space; sleep 1
shot 03a-window-menu 0
xdotool key x; sleep 1.5
drive_main_window
xprop -id "\$win" _NET_WM_STATE >> "$out/log.txt"
echo "maximised: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
shot 03-maximised
click 88 180; sleep 1
xdotool key ctrl+n type --delay 30 "line after ctrl n in the tree"
shot 04-after-ctrl-n-tree 3
xdotool key ctrl+s; sleep 1
drive_main_window
echo "after Ctrl+N in the tree: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
xprop -id "\$win" _NET_WM_STATE >> "$out/log.txt"
STEPS

run_steps <<STEPS
# Ctrl+N in a centre tab of the plain text note Packing list.
click 762 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
shot 05-packing-list-tab 0
click 500 300; sleep 0.5
xdotool key ctrl+End Return type --delay 30 "typed into the packing list tab"
xdotool key ctrl+n type --delay 30 "line after ctrl n in the plain tab"
shot 06-after-ctrl-n-plain-tab 3
xdotool key ctrl+s; sleep 1
STEPS
# Every line typed, and the notes holding it.
# shellcheck disable=SC2086 # one folder per run
python3 - "$out/log.txt" $stores <<'PY'
import glob, os, sys, zipfile
lines = ["line after ctrl n in the plain tab", "line after ctrl n in the plain grid editor",
         "line after ctrl n in the rich grid editor", "line after ctrl n in the tree"]
found = {l: [] for l in lines}
paths = [p for store in sys.argv[2:] for p in glob.glob(os.path.join(store, "**", "*.znf"), recursive=True)]
for path in paths:
    try:
        with zipfile.ZipFile(path) as z:
            body = "".join(z.read(n).decode("utf-8", "replace") for n in z.namelist()
                           if n.endswith((".htm", ".html", ".txt")))
    except Exception:
        continue
    for l in lines:
        if l in body:
            found[l].append(os.path.basename(path) + (" (Packing list)" if "Passport" in body else "")
                            + (" (Mountain lake)" if "ridge" in body else ""))
with open(sys.argv[1], "a") as log:
    for l in lines:
        log.write("%s: %s\n" % (l, ", ".join(found[l]) or "NOT FOUND"))
PY
cat "$out/log.txt"
