#!/bin/sh
# Drives the real program under openbox on Xvfb through finding and moving
# notes: a word of a note's text typed into the search box finds the note and
# opens it; a tool bar menu closed with Escape stays closed while the pointer
# rests on its button; a note dragged from the grid onto a category is there
# after a restart; the hot key page lists the keys in effect. Pictures and a
# log go to the folder given (default /tmp/tolvarnote-notes). Needs a build in
# build/, xvfb-run, openbox, xdotool, ImageMagick's import and sqlite3.
set -e
out="${1:-/tmp/tolvarnote-notes}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
start() {
  # A start without an account asks for a sign-in (the first one after the
  # example store's previews): Escape declines it.
  drive_start "$work/app.log" 8 5 1
  drive_main_window
}
start

# A word that only the text of "Mountain lake weekend" holds.
xdotool mousemove \$((X + 575)) \$((Y + 82)) click 1
xdotool type --delay 60 "ridge"
sleep 1
# Down takes the focus into the list (which then stays open), Return chooses.
xdotool key Down
sleep 0.3
import -window root "$out/1-search-ridge.png"
xdotool key Return
sleep 2
import -window root "$out/2-note-opened.png"

# File menu: hover opens it, Escape closes it, the resting pointer does not
# open it again; leaving and coming back does.
xdotool mousemove \$((X + 500)) \$((Y + 500))
sleep 0.3
xdotool mousemove \$((X + 231)) \$((Y + 23))
sleep 1
import -window root "$out/3-menu-hover.png"
xdotool key Escape
sleep 1
xdotool mousemove \$((X + 234)) \$((Y + 24))
sleep 1
import -window root "$out/4-menu-after-escape.png"
xdotool mousemove \$((X + 231)) \$((Y + 170))
sleep 0.3
xdotool mousemove \$((X + 231)) \$((Y + 23))
sleep 1
import -window root "$out/5-menu-back.png"
xdotool key Escape

# Travel's second note, "Packing list", dragged onto Ideas.
xdotool mousemove \$((X + 88)) \$((Y + 178)) click 1
sleep 1.5
xdotool mousemove \$((X + 761)) \$((Y + 297))
xdotool mousedown 1
sleep 0.3
for step in 745 715 635 435 235 135 95 85; do
  xdotool mousemove \$((X + step)) \$((Y + 203 + (step - 85) / 7))
  sleep 0.15
done
xdotool mousemove \$((X + 85)) \$((Y + 203))
sleep 0.8
import -window root "$out/6-dragging.png"
xdotool mouseup 1
sleep 1.5
import -window root "$out/7-dropped.png"

# After a restart the note is in Ideas.
xdotool mousemove \$((X + WIDTH - 14)) \$((Y + 14)) click 1
sleep 3
start
xdotool mousemove \$((X + 85)) \$((Y + 203)) click 1
sleep 1.5
import -window root "$out/8-ideas-after-restart.png"
echo "Packing list is in: \$(sqlite3 example/index.zns "select c.name from note n join category c on c.uid = n.categoryId where n.title = 'Packing list'")" >> "$out/log.txt"

# Tools > Preference > Key Setting on a fresh install.
xdotool mousemove \$((X + 500)) \$((Y + 500))
sleep 0.3
xdotool mousemove \$((X + 400)) \$((Y + 23))
sleep 1
xdotool mousemove \$((X + 455)) \$((Y + 74)) click 1
sleep 2
pref=\$(xdotool search --sync --onlyvisible --name 'Preference' | head -1)
eval \$(xdotool getwindowgeometry --shell \$pref)
xdotool mousemove \$((X + 70)) \$((Y + 53)) click 1
sleep 1
import -window root "$out/9-key-setting.png"
kill \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
