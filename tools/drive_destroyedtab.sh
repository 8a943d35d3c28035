#!/bin/sh
# Drives the installed program under openbox on Xvfb through a note destroyed
# while a tab has it open, then its store unloaded: "Mountain lake weekend"
# is opened in a tab, deleted from Travel's note list, the trash emptied
# ("Destory All Note"); the tab still holds the note, so its archive waits.
# Unloading the store (Ctrl+U in the category tree, Yes) takes the archive
# with it: no file of the destroyed note is left in notes/. Pictures and a
# log go to the folder given (default /tmp/tolvarnote-destroyedtab). Needs a
# build in build/, xvfb-run, openbox, xdotool, ImageMagick's import and
# sqlite3.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-destroyedtab}"
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
sleep 8
xdotool key Escape; sleep 5
xdotool key Escape; sleep 1
drive_main_window
main=\$win
mx=\$X
my=\$Y
cd "\$(dirname "\$(find "\$HOME" -name index.zns -path '*example*' | head -1)")"
uid=\$(sqlite3 index.zns "select uid from note where title = 'Mountain lake weekend'")
state() {
  row=\$(sqlite3 index.zns "select count(*) || ' row(s), noteflag ' || ifnull(max(noteflag), '-') from note where uid = '\$uid'")
  if [ -e "notes/\$uid.znf" ]; then file="archive there"; else file="no archive"; fi
  echo "\$1: \$row; \$file" >> "$out/log.txt"
}
state "at start"

# The note in its tab, found by a word of its text.
xdotool mousemove \$((mx + 575)) \$((my + 82)) click 1
xdotool type --delay 60 "ridge"
sleep 1
xdotool key Down
sleep 0.3
xdotool key Return
sleep 2
import -window root "$out/1-tab.png"

# Travel's list, the note's card, Delete.
xdotool mousemove \$((mx + 88)) \$((my + 179)) click 1
sleep 1.5
xdotool mousemove \$((mx + 364)) \$((my + 57)) click 1
sleep 1
xdotool mousemove \$((mx + 448)) \$((my + 286)) click 1
sleep 0.5
xdotool key Delete
sleep 2
state "after Delete"

# The trash, emptied from its menu.
xdotool mousemove \$((mx + 85)) \$((my + 255)) click 1
sleep 1.5
xdotool click 3
sleep 1
import -window root "$out/2-trash-menu.png"
xdotool key Down Return
sleep 2
import -window root "$out/3-trash-emptied.png"
state "after Destory All Note, the tab still open"

# The store unloaded from the category tree.
xdotool mousemove \$((mx + 85)) \$((my + 255)) click 1
sleep 1
xdotool key ctrl+u
sleep 1.5
import -window root "$out/4-unload-question.png"
xdotool key y
sleep 2
import -window root "$out/5-unloaded.png"
state "after UnLoad NoteStore"
echo "  files in notes/: \$(ls notes | wc -l), of the destroyed note: \$(ls notes | grep -c "\$uid" || true)" >> "$out/log.txt"
drive_stop
STEPS
drive_run_steps
