#!/bin/sh
# Drives the real program under openbox on Xvfb through two store faults a
# user can meet: a store already open in another copy of the program (a
# second program with its own settings names it as its default store), and
# the new store wizard asked for a store inside another store's folder.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-stores).
# Needs a build in build/, xvfb-run, openbox, xdotool and ImageMagick's import.
set -e
out="${1:-/tmp/tolvarnote-stores}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
work=$(mktemp -d)
for copy in first second; do
  drive_copy_app "$build/app" "$work/$copy"
  drive_make_home "$work/$copy-home" "$work/$copy-xdg"
done
# The second program's default store is the first program's example store.
cat > "$work/second/Settings.ini" <<INI
[Settings]
app.defaultStoreFile=$work/first/example/index.zns
app.defaultDataPath=$work/first/example
INI
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_openbox
cd "$work/first"
HOME="$work/first-home" XDG_RUNTIME_DIR="$work/first-xdg" ./tolvarnote >"$work/first.log" 2>&1 & first=\$!
sleep 6
xdotool key Escape
sleep 6
import -window root "$out/1-first-program.png"
cd "$work/second"
HOME="$work/second-home" XDG_RUNTIME_DIR="$work/second-xdg" ./tolvarnote >"$work/second.log" 2>&1 & second=\$!
sleep 7
# The sign-in asked for meanwhile is declined first.
xdotool key Escape
sleep 1
import -window root "$out/2-second-program-told.png"
xdotool key Return
sleep 2
import -window root "$out/3-second-program-after.png"
echo "second program's default store: \$(grep defaultStoreFile "$work/second/Settings.ini")" >> "$out/log.txt"
echo "example store in the second program's folder: \$(ls -d "$work/second/example" 2>/dev/null || echo none)" >> "$out/log.txt"
kill \$second
sleep 1
# The first program: New NoteStore from the category tree's New menu, the
# example store's cache folder as the place.
drive_main_window activate
echo "first window: \$X \$Y \$WIDTH \$HEIGHT" >> "$out/log.txt"
# Its sign-in is declined first.
xdotool key Escape
sleep 1
xdotool mousemove \$((X + 40)) \$((Y + 82)) click 1
sleep 1
import -window root "$out/4-new-menu.png"
xdotool key Up Return
sleep 2
import -window root "$out/5-wizard.png"
wiz=\$(xdotool getactivewindow)
eval \$(xdotool getwindowgeometry --shell \$wiz)
echo "wizard: \$X \$Y \$WIDTH \$HEIGHT" >> "$out/log.txt"
# The blank template, the name "cache" and the example store's folder.
xdotool mousemove \$((X + 97)) \$((Y + 60)) click 1
sleep 0.5
xdotool mousemove \$((X + 249)) \$((Y + 178)) click 1
xdotool type --delay 30 cache
xdotool mousemove \$((X + 252)) \$((Y + 211)) click 1
xdotool key ctrl+a
xdotool type --delay 10 "$work/first/example"
sleep 0.5
import -window root "$out/6-wizard-filled.png"
xdotool mousemove \$((X + 466)) \$((Y + 289)) click 1
sleep 1.5
import -window root "$out/7-wizard-refused.png"
xdotool key Return
sleep 1
import -window root "$out/8-wizard-still-open.png"
echo "store made in the example store's cache: \$(ls "$work/first/example/cache/index.zns" 2>/dev/null || echo none)" >> "$out/log.txt"
# A name reaching out of the chosen folder.
xdotool mousemove \$((X + 252)) \$((Y + 211)) click 1
xdotool key ctrl+a
xdotool type --delay 10 "$work/chosen"
xdotool mousemove \$((X + 249)) \$((Y + 178)) click 1
xdotool key ctrl+a
xdotool type --delay 30 "../Escaped"
xdotool mousemove \$((X + 466)) \$((Y + 289)) click 1
sleep 1.5
import -window root "$out/9-wizard-name-refused.png"
xdotool key Return
echo "store made outside the chosen folder: \$(ls "$work/Escaped/index.zns" 2>/dev/null || echo none)" >> "$out/log.txt"
kill \$first
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "logs of the programs: $work/first.log $work/second.log"
cat "$out/log.txt"
