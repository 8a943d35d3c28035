#!/bin/sh
# Drives the real program through the editing keys a user presses, under
# openbox on Xvfb, and takes a picture after each step: a rich note opened
# in a tab, typed into, Escape, Ctrl+B for a few bold words, Ctrl+S; the plain
# text note "Packing list" opened by Alt+Enter in its own window, a line
# added, closed; a note deleted, restored from the Trash and found in its
# category. Pictures and a log go to the folder given (default
# /tmp/tolvarnote-editor-keys). Needs a build in build/, xvfb-run, openbox,
# xdotool, ImageMagick's import, unzip and sqlite3. The clicks are placed for
# the window as openbox places it on a 1280x1024 screen.
set -e
out="${1:-/tmp/tolvarnote-editor-keys}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
work=$(mktemp -d)
cp -r "$build/app" "$work/app"
rm -f "$work/app/Settings.ini"
rm -rf "$work/app/example"
mkdir -p "$work/home" "$work/xdg"
chmod 700 "$work/xdg"
cat > "$work/steps.sh" <<STEPS
set -e
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
openbox >/dev/null 2>&1 & wm=\$!
sleep 1
./tolvarnote >"$work/app.log" 2>&1 & pid=\$!
sleep 6
# A first start asks for a sign-in (Escape declines it) and makes the example
# store's previews in a dialog that is closed once it shows.
xdotool key Escape
sleep 4
previews=\$(xdotool search --onlyvisible --name "Thumbnailing" | head -1)
if [ -n "\$previews" ]; then xdotool windowactivate --sync \$previews key Return; sleep 1; fi
win=\$(xdotool search --sync --onlyvisible --name '^TolvarNote\$' | head -1)
xdotool windowactivate --sync \$win
eval \$(xdotool getwindowgeometry --shell \$win)
at() { xdotool mousemove \$((X + \$1)) \$((Y + \$2)); }
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
db=example/index.zns

# Welcome to TolvarNote in a tab: typed words, Escape, Ctrl+B, Ctrl+S.
at 448 171 click 1; sleep 1
xdotool key ctrl+Return; sleep 2.5
at 806 497 click 1; sleep 0.5
xdotool key End
xdotool type --delay 40 " typed"
xdotool key Escape; sleep 0.3
xdotool key ctrl+b
xdotool type --delay 40 " bold words"
xdotool key ctrl+b
xdotool type --delay 40 " plain again"
xdotool key ctrl+s
shot 1-escape-ctrl-b-ctrl-s 1.5
welcome=\$(sqlite3 \$db "select uid from note where title='Welcome to TolvarNote'")
unzip -p example/notes/\$welcome.znf index.htm > "$work/welcome.htm"
controls=\$(tr -d '\t\n\r' < "$work/welcome.htm" | tr -d '\040-\377' | wc -c)
echo "control bytes in the saved body after Escape: \$controls" >> "$out/log.txt"
echo "saved around the typed words: \$(grep -o 'typed.*again' "$work/welcome.htm")" >> "$out/log.txt"

# Packing list (a plain text note) in Travel: Alt+Enter, two lines, close.
at 366 57 click 1; sleep 1
at 89 179 click 1; sleep 1.5
at 761 286 click 1; sleep 1
xdotool key alt+Return; sleep 2.5
shot 2-open-in-window
xdotool mousemove 120 150 click 1; sleep 0.3
xdotool key ctrl+End Return
xdotool type --delay 40 -- "- Sun hat"
xdotool key Escape Return
xdotool type --delay 40 -- "- Map"
shot 3-plain-window-typed 0.5
xdotool mousemove 245 20 click 1; sleep 1.5
echo "Packing list after closing its window:" >> "$out/log.txt"
sqlite3 \$db "select content from note where title='Packing list'" >> "$out/log.txt"

# Mountain lake weekend to the Trash, restored, shown in Travel again.
at 448 286 click 1; sleep 0.8
xdotool key Delete; sleep 1.5
at 86 254 click 1; sleep 1.5
at 448 286 click 1; sleep 0.5
xdotool click 3; sleep 1
shot 4-trash-menu
at 536 299 click 1; sleep 1
at 89 179 click 1
shot 5-restored-in-travel 1.5

kill \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
