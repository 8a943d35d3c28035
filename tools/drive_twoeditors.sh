#!/bin/sh
# Drives the real program under openbox on Xvfb through one note open in two
# editors: "Mountain lake weekend" is opened in a tab and, from the note
# list, in a window of its own (Open In Window, Alt+Return). First the tab
# holds no edit: text typed in the window and saved with Ctrl+S shows in
# the tab once the window is closed, and text then typed in the tab is
# saved after it. Then both hold edits: the window saves first, and the
# tab's Ctrl+S keeps the window's text beside the note as a conflicting
# copy and says so. Pictures and a log go to the folder given (default
# /tmp/tolvarnote-twoeditors). Needs a build in build/, xvfb-run, openbox,
# xdotool, ImageMagick's import, sqlite3 and unzip.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-twoeditors}"
drive_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
drive_start "$work/app.log" 8 5 1
drive_main_window
main=\$win
mx=\$X
my=\$Y

# The note's text in its archive now.
body() {
  uid=\$(sqlite3 example/index.zns "select uid from note where title = '\$1'")
  unzip -p "example/notes/\$uid.znf" index.htm
}
has() {
  if body "\$1" | grep -q "\$2"; then echo "\$1 holds \"\$2\"" >> "$out/log.txt"; else echo "\$1 lacks \"\$2\"" >> "$out/log.txt"; fi
}
# Travel's note list, the note chosen, Open In Window; sets note to it.
open_window() {
  xdotool windowactivate --sync \$main
  xdotool mousemove \$((mx + 88)) \$((my + 179)) click 1
  sleep 1.5
  xdotool mousemove \$((mx + 364)) \$((my + 57)) click 1
  sleep 1
  xdotool mousemove \$((mx + 448)) \$((my + 286)) click 1
  sleep 0.5
  xdotool key alt+Return
  sleep 2
  note=\$(xdotool search --onlyvisible --name '^TolvarNote\$' | grep -v "^\$main\$" | head -1)
}
# Types a line at the end of the page in the window given, at x, y of it.
type_line() {
  xdotool windowactivate --sync \$1
  eval \$(xdotool getwindowgeometry --shell \$1)
  xdotool mousemove \$((X + \$2)) \$((Y + \$3)) click 1
  sleep 0.5
  xdotool key ctrl+End Return
  xdotool type --delay 40 "\$4"
  sleep 0.5
}
tab() {
  xdotool windowactivate --sync \$main
  xdotool mousemove \$((mx + 552)) \$((my + 57)) click 1
  sleep 1
}

# The note in its tab, found by a word of its text.
xdotool mousemove \$((mx + 575)) \$((my + 82)) click 1
xdotool type --delay 60 "ridge"
sleep 1
xdotool key Down
sleep 0.3
xdotool key Return
sleep 2

# 1. Nothing typed in the tab: the window's save shows in it.
open_window
import -window root "$out/1-window-open.png"
type_line \$note 400 380 "Typed in the window first"
xdotool key ctrl+s
sleep 1
import -window root "$out/2-window-saved.png"
eval \$(xdotool getwindowgeometry --shell \$note)
xdotool mousemove \$((X + 785)) \$((Y + 19)) click 1
sleep 1
tab
import -window root "$out/3-tab-shows-window-text.png"
type_line \$main 700 640 "Typed in the tab after"
xdotool key ctrl+s
sleep 1
import -window root "$out/4-tab-saved.png"
has "Mountain lake weekend" "Typed in the window first"
has "Mountain lake weekend" "Typed in the tab after"

# 2. Both edited: the window saves first, then the tab.
open_window
tab
type_line \$main 700 640 "Tab edit while the window is open"
type_line \$note 400 380 "Window edit saved first"
xdotool key ctrl+s
sleep 1
eval \$(xdotool getwindowgeometry --shell \$note)
xdotool mousemove \$((X + 785)) \$((Y + 19)) click 1
sleep 1
tab
import -window root "$out/5-tab-still-edited.png"
xdotool key ctrl+s
sleep 1.5
import -window root "$out/6-tab-save-tells.png"
xdotool key Return
sleep 1
xdotool mousemove \$((mx + 364)) \$((my + 57)) click 1
sleep 1.5
import -window root "$out/7-copy-in-list.png"
has "Mountain lake weekend" "Tab edit while the window is open"
copy=\$(sqlite3 example/index.zns "select title from note where title like 'Mountain lake weekend (conflicting copy %'")
echo "copy: \$copy" >> "$out/log.txt"
has "\$copy" "Window edit saved first"
has "\$copy" "Typed in the tab after"
drive_stop
STEPS
drive_run_steps
