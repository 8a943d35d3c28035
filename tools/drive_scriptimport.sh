#!/bin/sh
# Drives File > Import From FileSystem into a category whose script runs 7 s,
# in the installed program under openbox on Xvfb: Tools > Script Editor gives
# Travel the script; Travel chosen, the import dialog (Remain Folder
# Structure off, a folder of two .txt files) is started; the session's first
# stop box shows above the dialog; two seconds in, the dialog's title bar
# close button is clicked: the dialog stays while the script ends, then
# closes, and the program runs on. A second import is then left to run to
# its end with its box shown again. Pictures and a log go to the folder
# given (default /tmp/tolvarnote-scriptimport). Needs a build in build/,
# xvfb-run, openbox, xdotool and ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-scriptimport}"
rm -f "$out"/*.png "$out/log.txt"
FOLDERX=${FOLDERX:-291} FOLDERY=${FOLDERY:-21} STARTX=${STARTX:-463} STARTY=${STARTY:-82}
KEEPX=${KEEPX:-38} KEEPY=${KEEPY:-102}
drive_installed_copy "$build"
sources="$work/sources"
mkdir -p "$sources"
echo "first imported text" > "$sources/a.txt"
echo "second imported text" > "$sources/b.txt"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out"
KEEPX=$KEEPX KEEPY=$KEEPY FOLDERX=$FOLDERX FOLDERY=$FOLDERY RUN_X=${RUN_X:-471} RUN_Y=${RUN_Y:-98}
# Travel gets a script that runs 7 s for every note put into it, and is
# chosen.
drive_travel_script 7
import_dialog() {
  drive_import_folder "$sources" "$out/log.txt"
}
box_state() {
  box=\$(xdotool search --onlyvisible --name '^Script Running\$' | head -1)
  echo "\$1: stop box \${box:-none}; import dialog \$(xdotool search --onlyvisible --name '^Import From Filesystem\$' | head -1)" >> "$out/log.txt"
}
import_dialog
shot 02-import-listed 0.5
# Start; the script of the first note runs.
xdotool mousemove --sync \$((IX + $STARTX)) \$((IY + $STARTY)); sleep 0.3; xdotool click 1
shot 03-first-run 1.5
box_state "1.5 s into the first run"
# The title bar's close button (openbox draws it at the frame's top right).
xdotool mousemove --sync \$((IX + IWIDTH - 12)) \$((IY - 31)); sleep 0.3
shot 04-before-close 0
xdotool click 1
shot 05-closed-while-running 0.7
box_state "just after the close"
shot 06-script-ended 7
box_state "after the script"
if kill -0 \$pid 2>/dev/null; then echo "program running after the first import" >> "$out/log.txt"; else echo "PROGRAM ENDED after the first import" >> "$out/log.txt"; fi
# A second import, left to run: both notes' scripts, the box shown again.
import_dialog
xdotool mousemove --sync \$((IX + $STARTX)) \$((IY + $STARTY)); sleep 0.3; xdotool click 1
shot 07-second-run 2
box_state "2 s into the second import"
shot 08-second-ended 14
box_state "after the second import"
if kill -0 \$pid 2>/dev/null; then echo "program running at the end" >> "$out/log.txt"; else echo "PROGRAM ENDED" >> "$out/log.txt"; fi
drive_stop
STEPS
drive_run_steps
grep -i "script\|import" "$work/app.log" | tail -12 || true
