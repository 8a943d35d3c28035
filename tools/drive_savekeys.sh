#!/bin/sh
# Drives the installed program under openbox on Xvfb, signed in to
# tools/fake_cloud_service.py on 127.0.0.1 with the example store bound to
# its account: the first note of Travel is opened in the grid's editor,
# Sync All is clicked, the editor is clicked again (while Sync All's tip is
# up, then once it is gone), a line typed and Ctrl+S pressed. Two seconds
# later the note's archive must hold the line (long before the timed save)
# and the object pool must not have opened. Pictures and a log go to the
# folder given (default /tmp/savekeys). Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import, unzip, python3, curl and openssl.
set -e
out="${1:-/tmp/savekeys}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png "$out/log.txt"
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
. "$tools/drive_fake_service.sh"
fake_example_binding
fake_service_start false "$files" "$profile"
fake_one_copy

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at "\$1" "\$2"; xdotool click "\${3:-1}"; }
# The line is in the note's archive (written by the save, not the timer).
written() {
  if grep -l "\$1" "$data"/example/*/*.znf "$data"/example/*.znf 2>/dev/null | head -1 | grep -q .; then
    echo "\$1: written" >> "$out/log.txt"
  else
    for a in "$data"/example/*.znf "$data"/example/*/*.znf; do
      [ -f "\$a" ] && unzip -p "\$a" index.htm 2>/dev/null | grep -q "\$1" && { echo "\$1: written" >> "$out/log.txt"; return; }
    done
    echo "\$1: NOT WRITTEN" >> "$out/log.txt"
  fi
}
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
drive_main_window activate
sleep 14
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
shot 00-signed-in 0

click 88 180; sleep 1.5
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 300; sleep 0.5
xdotool key ctrl+End Return type --delay 30 "before the sync"
xdotool key ctrl+s; sleep 2
written "before the sync"
shot 01-saved-before-sync 0

# Sync All, the editor clicked again while the tip is up.
click 988 24
shot 02-sync-all-tip 0.5
click 400 300; sleep 0.3
xdotool key ctrl+End Return type --delay 30 "while the tip is up"
xdotool key ctrl+s
shot 03-ctrl-s-while-tip 2
written "while the tip is up"

# Sync All, the editor clicked again once the tip is gone.
click 988 24; sleep 5
click 400 300; sleep 0.3
xdotool key ctrl+End Return type --delay 30 "after the tip closed"
xdotool key ctrl+s
shot 04-ctrl-s-after-tip 2
written "after the tip closed"
kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -n "${DISPLAY_NUM:-32}" -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
grep -iE "pool|sync" "$work/app.log" | head -20 >> "$out/log.txt" || true
rm -rf "$files" "$profile"
cat "$out/log.txt"
