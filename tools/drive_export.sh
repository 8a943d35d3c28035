#!/bin/sh
# Drives the real program under openbox on Xvfb through File › Export Current
# Note with names the user may type: "meeting" with the note filter, "agenda"
# with the HTML filter (each takes the filter's ending), "Minutes.HTM"
# (written as it is) and "notes.txt" (refused with a message); then File ›
# New NoteStore from the personal template, first in the relative folder
# "Notes" (refused with a message), then in a full path, and the new store's
# tags in the tag tree.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-export).
# Needs a build in build/, xvfb-run, openbox, xdotool and ImageMagick's import.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-export}"
drive_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
drive_start "$work/app.log" 8 5 1
drive_main_window
echo "main window: \$X \$Y \$WIDTH \$HEIGHT" >> "$out/log.txt"
MX=\$X; MY=\$Y
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }

# The current note is the one chosen in the note grid: the welcome note.
xdotool mousemove \$((MX + 448)) \$((MY + 338)) click 1
shot 0-note-chosen 1

# File › Export Current Note; the name typed, the filter chosen (0 the note
# file, 1 HTML), Return.
export_as() {
  xdotool mousemove \$((MX + 500)) \$((MY + 500))
  sleep 0.3
  xdotool mousemove \$((MX + 231)) \$((MY + 23))
  sleep 1
  xdotool mousemove \$((MX + 326)) \$((MY + 325)) click 1
  sleep 2
  eval \$(xdotool getwindowgeometry --shell "\$(xdotool getactivewindow)")
  if [ "\$2" = 1 ]; then
    xdotool mousemove \$((X + 314)) \$((Y + 371)) click 1
    sleep 0.5
    xdotool key Down Return
    sleep 0.3
    xdotool mousemove \$((X + 314)) \$((Y + 340)) click 1
  fi
  xdotool type --delay 20 "\$1"
  shot "\$3-dialog" 0.5
  xdotool key Return
  shot "\$3-after" 1.5
}
export_as "$work/home/meeting" 0 1-meeting
export_as "$work/home/agenda" 1 2-agenda
export_as "$work/home/Minutes.HTM" 0 3-minutes
export_as "$work/home/notes.txt" 0 4-notes-txt
xdotool key Return
sleep 1
echo "files in home after the exports:" >> "$out/log.txt"
(cd "$work/home" && find . -type f | sort) >> "$out/log.txt"

# File › New NoteStore: the personal template (chosen first), the name
# "Mine"; its settings page comes after Next.
xdotool mousemove \$((MX + 500)) \$((MY + 500))
sleep 0.3
xdotool mousemove \$((MX + 231)) \$((MY + 23))
sleep 1
xdotool mousemove \$((MX + 309)) \$((MY + 100)) click 1
sleep 2
wiz=\$(xdotool getactivewindow)
eval \$(xdotool getwindowgeometry --shell \$wiz)
echo "wizard: \$X \$Y \$WIDTH \$HEIGHT" >> "$out/log.txt"
xdotool mousemove \$((X + 249)) \$((Y + 178)) click 1
xdotool type --delay 30 Mine
xdotool mousemove \$((X + 252)) \$((Y + 211)) click 1
xdotool key ctrl+a
xdotool type --delay 20 Notes
shot 5-wizard-relative 0.5
xdotool mousemove \$((X + 388)) \$((Y + 289)) click 1
shot 6-wizard-relative-refused 1.5
xdotool key Return
sleep 1
echo "store made below the working folder: \$(ls -d "$work/app/Notes" 2>/dev/null || echo none)" >> "$out/log.txt"
xdotool mousemove \$((X + 252)) \$((Y + 211)) click 1
xdotool key ctrl+a
xdotool type --delay 20 "$work/home/Stores"
shot 7-wizard-full-path 0.5
xdotool mousemove \$((X + 388)) \$((Y + 289)) click 1
shot 8-wizard-settings 1.5
xdotool mousemove \$((X + 466)) \$((Y + 289)) click 1
sleep 3
echo "store made in the full path: \$(ls "$work/home/Stores/Mine/index.zns" 2>/dev/null || echo none)" >> "$out/log.txt"
shot 9-new-store
# The tag tree.
xdotool mousemove \$((MX + 155)) \$((MY + 57)) click 1
shot 10-tag-tree 1.5
drive_stop
STEPS
drive_run_steps
