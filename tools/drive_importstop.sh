#!/bin/sh
# Drives Stop during File > Import From FileSystem into a category whose
# script runs 4 s, in the installed program under openbox on Xvfb: Tools >
# Script Editor gives Travel the script; Travel chosen, the import dialog
# (Remain Folder Structure off, a folder of four .txt files) is started and
# two seconds in its Stop is clicked: the dialog says it is stopping while
# the first note's script ends, then the import ends with one note. A second
# import is stopped from the stop box's Stop Script: the script ends at once
# and the import with it. Pictures and a log go to the folder given (default
# /tmp/tolvarnote-importstop); the log ends with the notes Travel holds.
# Needs a build in build/, xvfb-run, openbox, xdotool, sqlite3 and
# ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-importstop}"
rm -f "$out"/*.png "$out/log.txt"
FOLDERX=${FOLDERX:-291} FOLDERY=${FOLDERY:-21} STARTX=${STARTX:-463} STARTY=${STARTY:-82}
STOPX=${STOPX:-553} KEEPX=${KEEPX:-38} KEEPY=${KEEPY:-102}
drive_installed_copy "$build"
sources="$work/sources"
mkdir -p "$sources"
for n in 1 2 3 4; do echo "imported text $n" > "$sources/note$n.txt"; done
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out"
KEEPX=$KEEPX KEEPY=$KEEPY FOLDERX=$FOLDERX FOLDERY=$FOLDERY RUN_X=${RUN_X:-471} RUN_Y=${RUN_Y:-98}
# Travel gets a script that runs 4 s for every note put into it, and is
# chosen; the import dialog lists the four files.
drive_travel_script 4
drive_import_folder "$sources" "$out/log.txt"
shot 02-import-listed 0.5
# Start; two seconds into the first note's script, the dialog's Stop.
xdotool mousemove --sync \$((IX + $STARTX)) \$((IY + $STARTY)); sleep 0.3; xdotool click 1
sleep 2
xdotool mousemove --sync \$((IX + $STOPX)) \$((IY + $STARTY)); sleep 0.1; xdotool click 1
shot 03-stop-clicked 0.3
shot 04-first-import-ended 4
echo "first import: notes in Travel after Stop" >> "$out/log.txt"
# A second import; its first script stopped from the stop box.
xdotool mousemove --sync \$((IX + $STARTX)) \$((IY + $STARTY)); sleep 0.3; xdotool click 1
sleep 1.8
box=\$(xdotool search --onlyvisible --name '^Script Running\$' | head -1)
eval \$(xdotool getwindowgeometry --shell \$box | sed 's/^/B/')
echo "stop box \$box: \$BX,\$BY \${BWIDTH}x\${BHEIGHT}" >> "$out/log.txt"
shot 05-second-run-box 0
xdotool mousemove --sync \$((BX + BWIDTH - 60)) \$((BY + BHEIGHT / 2)); sleep 0.1; xdotool click 1
shot 06-stop-script-clicked 0.3
shot 07-second-import-ended 3
if kill -0 \$pid 2>/dev/null; then echo "program running at the end" >> "$out/log.txt"; else echo "PROGRAM ENDED" >> "$out/log.txt"; fi
drive_stop
STEPS
drive_run_steps
grep -i "script\|import" "$work/app.log" | tail -12 || true
for db in $(find "$work" -name index.zns); do
  echo "$db: notes of Travel imported (note1..note4):"
  sqlite3 "$db" "SELECT n.title FROM note n JOIN category c ON n.categoryId = c.uid WHERE c.name = 'Travel' AND (n.title LIKE 'note%' OR n.title LIKE 'imported%') ORDER BY n.title;" 2>/dev/null || true
done
