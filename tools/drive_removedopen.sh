#!/bin/sh
# Drives the installed program under openbox on Xvfb through a note removed
# while a tab holds unsaved text: "Mountain lake weekend" is opened in a tab
# and a line typed there, unsaved; from Travel's note list the note is
# deleted (moved to the trash). The tab keeps the note: a line typed there
# and Ctrl+S save the text and take the note out of the trash, back into
# Travel, and the user is told so; Travel lists it again. Pictures and a
# log go to the folder given (default /tmp/tolvarnote-removedopen). Needs a
# build in build/, xvfb-run, openbox, xdotool, ImageMagick's import, sqlite3
# and unzip.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-removedopen}"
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
cd "\$(dirname "\$(find "\$HOME" -name index.zns -path '*example*' | head -1)")/.."
uid=\$(sqlite3 example/index.zns "select uid from note where title = 'Mountain lake weekend'")
state() {
  row=\$(sqlite3 example/index.zns "select noteflag || ' ' || categoryId from note where uid = '\$uid'")
  echo "\$1: row [\$row]" >> "$out/log.txt"
  if [ -f "example/notes/\$uid.znf" ]; then
    for w in "\$2" "\$3"; do
      [ -z "\$w" ] && continue
      if unzip -p "example/notes/\$uid.znf" index.htm | grep -q "\$w"; then echo "  archive holds \"\$w\"" >> "$out/log.txt"; else echo "  archive lacks \"\$w\"" >> "$out/log.txt"; fi
    done
    echo "  archive entries: \$(unzip -Z1 example/notes/\$uid.znf | tr '\n' ' ')" >> "$out/log.txt"
  else
    echo "  no archive" >> "$out/log.txt"
  fi
}
type_line() {
  xdotool windowactivate --sync \$main
  xdotool mousemove \$((mx + 600)) \$((my + 450)) click 1
  sleep 0.5
  xdotool key ctrl+End Return
  xdotool type --delay 40 "\$1"
  sleep 0.5
}
state "at start"

# The note in its tab, found by a word of its text; a line typed, unsaved.
xdotool mousemove \$((mx + 575)) \$((my + 82)) click 1
xdotool type --delay 60 "ridge"
sleep 1
xdotool key Down
sleep 0.3
xdotool key Return
sleep 2
type_line "Typed before the trash"
import -window root "$out/1-tab-typed.png"

# Travel's list, the note's card, Delete.
xdotool mousemove \$((mx + 88)) \$((my + 179)) click 1
sleep 1.5
xdotool mousemove \$((mx + 364)) \$((my + 57)) click 1
sleep 1
xdotool mousemove \$((mx + 448)) \$((my + 286)) click 1
sleep 0.5
xdotool key Delete
sleep 2
import -window root "$out/2-deleted.png"
state "after Delete" "Typed before the trash"

# Back to the tab: what was typed before went in as the tab was left. A
# line typed into the trashed note and Ctrl+S: the text is written, the
# note comes out of the trash, back into Travel, and the user is told so.
xdotool mousemove \$((mx + 552)) \$((my + 57)) click 1
sleep 1
type_line "Typed into the trash"
import -window root "$out/3-tab-typed-in-trash.png"
xdotool key ctrl+s
sleep 1.5
import -window root "$out/4-saved-told.png"
state "after Ctrl+S in the tab" "Typed before the trash" "Typed into the trash"
xdotool key Return
sleep 0.5
import -window root "$out/5-after-message.png"

# Travel lists the note again.
xdotool mousemove \$((mx + 364)) \$((my + 57)) click 1
sleep 1
xdotool mousemove \$((mx + 88)) \$((my + 179)) click 1
sleep 1.5
import -window root "$out/6-travel-again.png"
drive_stop
STEPS
drive_run_steps
