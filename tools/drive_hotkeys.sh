#!/bin/sh
# Drives the installed program under openbox on Xvfb through the Key Setting
# page: Alt held alone records nothing, Alt+N (also the window's shortcut for
# a new note) is taken as the new note hot key and written by Apply; a
# stored text that names no key reads back as the key's default. Pictures
# and the hot key group of Settings.ini go to the folder given (default
# /tmp/tolvarnote-hotkeys). Needs a build in build/, xvfb-run, openbox,
# xdotool and ImageMagick's import.
set -e
out="${1:-/tmp/tolvarnote-hotkeys}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
click() { xdotool mousemove \$1 \$2 click 1; sleep "\${3:-1}"; }
keysetting() {
  "$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
  sleep 9; xdotool key Escape; sleep 2; xdotool key Escape; sleep 1.5
  # Tools, Preference, Key Setting, the first row, the capture field.
  click 481 156; click 538 207 2; click 296 279 1.5; click 773 241; click 974 241
}
keysetting
xdotool keydown alt; shot 1-alt-held 0.5
xdotool key n; sleep 0.3; xdotool keyup alt
shot 2-alt-n
click 923 813 1.5
echo "after Apply:" >> "$out/log.txt"
grep -A2 ActionHotKey "$ini" >> "$out/log.txt"
kill \$pid; wait \$pid 2>/dev/null || true
sed -i 's/^newNoteShortcut=.*/newNoteShortcut=Alt+\\\\x17c0\\\\xdc23/' "$ini"
keysetting
shot 3-garbled-read-back
kill \$pid; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
cat "$out/log.txt"
echo "pictures in $out"
