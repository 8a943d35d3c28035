#!/bin/sh
# Drives the real program through browsing and note tabs on the example
# store and takes a picture after each step, into the folder given (default
# /tmp/tolvarnote-browse). Needs a build in build/, xvfb-run, xdotool,
# ImageMagick's import and sqlite3. The clicks assume the default window
# place on a 1280x1024 screen.
set -e
out="${1:-/tmp/tolvarnote-browse}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_work_copy "$build" keep-example
cat > "$work/steps.sh" <<STEPS
set -e
cd "$work/app"
HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" ./tolvarnote >"$work/app.log" 2>&1 & pid=\$!
sleep 8
# A start without an account asks for a sign-in: Escape declines it.
xdotool key Escape
sleep 3
import -window root "$out/1-started.png"
# The category "Travel" of the example store.
xdotool mousemove 150 310 click 1
sleep 1.5
import -window root "$out/2-category.png"
# The first note of the grid, opened in a tab.
xdotool mousemove 420 260 click 1
sleep 1
xdotool key ctrl+Return
sleep 2
import -window root "$out/3-note-tab.png"
xdotool mousemove 600 500 click 1
xdotool type --delay 40 "typed in the tab "
sleep 1
import -window root "$out/4-typed.png"
xdotool key ctrl+w
sleep 1.5
import -window root "$out/5-closed.png"
kill \$pid; wait \$pid 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "saved notes holding the typed text:"
sqlite3 "$work/app/example/index.zns" "select title from note where digest like '%typed in the tab%'" || true
echo "pictures in $out:"
ls "$out"
rm -rf "$work"
