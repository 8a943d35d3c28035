#!/bin/sh
# Drives the real program as a user meets its window, under openbox on Xvfb:
# the title row, moving the window by it, Ctrl+S, a second copy of the
# example store beside the first, a hand-made copy refused, and the close
# button. Pictures and a log of what was measured go to the folder given
# (default /tmp/tolvarnote-window). Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import and unzip.
set -e
out="${1:-/tmp/tolvarnote-window}"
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
./tolvarnote >"$work/app.log" 2>&1 & pid=\$!
sleep 5
import -window root "$out/1-started.png"
# A first start asks for a sign-in (Escape declines it) and makes the example
# store's previews in a dialog that closes itself.
xdotool key Escape
sleep 6
win=\$(xdotool search --sync --onlyvisible --name '^TolvarNote\$' | head -1)
echo "window at start: \$(xdotool getwindowgeometry \$win | tr '\n' ' ')" >> "$out/log.txt"

# Drag the empty part of the title row by -40, -60.
eval \$(xdotool getwindowgeometry --shell \$win)
xdotool mousemove \$((X + WIDTH - 110)) \$((Y + 25)) mousedown 1
sleep 0.3
xdotool mousemove_relative --sync -- -20 -30
sleep 0.2
xdotool mousemove_relative --sync -- -20 -30 mouseup 1
sleep 1
echo "window after drag: \$(xdotool getwindowgeometry \$win | tr '\n' ' ')" >> "$out/log.txt"
import -window root "$out/2-moved.png"

# A note of the example store, opened in a tab, typed into and saved by Ctrl+S.
eval \$(xdotool getwindowgeometry --shell \$win)
xdotool mousemove \$((X + 150)) \$((Y + 133)) click 1
sleep 1.5
xdotool mousemove \$((X + 386)) \$((Y + 115)) click 1
sleep 1
xdotool key ctrl+Return
sleep 2
xdotool mousemove \$((X + 600)) \$((Y + 450)) click 1
xdotool type --delay 40 "saved by control s "
sleep 1
before=\$(find "$work/app/example/notes" -name '*.znf' -printf '%T@\\n' | sort -n | tail -1)
sleep 1.1
xdotool key ctrl+s
sleep 1
after=\$(find "$work/app/example/notes" -name '*.znf' -printf '%T@\\n' | sort -n | tail -1)
echo "newest archive time before Ctrl+S: \$before, after: \$after" >> "$out/log.txt"
import -window root "$out/3-ctrl-s.png"

# A second copy of the example store, unpacked from the archive, opens beside
# the first (handed over by a second start); a copy of the first folder is
# refused with a message naming both folders.
mkdir -p "$work/second"
unzip -q "$work/app/assets/example.zip" -d "$work/second"
./tolvarnote "$work/second/index.zns" >>"$work/app.log" 2>&1
sleep 2
import -window root "$out/4-two-examples.png"
cp -r "$work/app/example" "$work/copied"
./tolvarnote "$work/copied/index.zns" >>"$work/app.log" 2>&1
sleep 2
import -window root "$out/5-copy-refused.png"
xdotool key Return
sleep 1

# The close button of the title row: saves and exits (no tray here).
xdotool mousemove \$((X + 600)) \$((Y + 450)) click 1
xdotool type --delay 40 "kept at close "
eval \$(xdotool getwindowgeometry --shell \$win)
xdotool mousemove \$((X + WIDTH - 14)) \$((Y + 14))
sleep 0.5
import -window root "$out/6-close-hover.png"
xdotool click 1
sleep 2
if kill -0 \$pid 2>/dev/null; then echo "still running after close" >> "$out/log.txt"; kill \$pid; else echo "exited after close" >> "$out/log.txt"; fi
for f in "$work/app/example/notes/"*.znf; do
  if unzip -p "\$f" index.htm 2>/dev/null | grep -q "kept at close"; then echo "close saved the note" >> "$out/log.txt"; fi
done
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
