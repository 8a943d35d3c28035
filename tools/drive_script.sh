#!/bin/sh
# Drives a script that never ends in the installed program, under openbox on
# Xvfb: Tools > Script Editor, "var n=0; while(true){n++;}", Run; the window
# keeps painting, the stop box shows, a click on the main window waits, Stop
# Script ends the run and the status says so; a second endless run is then
# ended by closing the main window (Alt+F4), which closes once the script has
# stopped. Pictures and a log go to the folder given (default
# /tmp/tolvarnote-script). Needs a build in build/, xvfb-run, openbox,
# xdotool and ImageMagick.
set -e
out="${1:-/tmp/tolvarnote-script}"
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
"$work/prefix/bin/tolvarnote" >"$work/app.log" 2>&1 & pid=\$!
sleep 8
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
xdotool key Escape; sleep 3
xdotool key Escape; sleep 1
drive_main_window activate
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
# Tools > Script Editor
at 417 23; sleep 1.2
shot 01-tools-menu 0
click 474 52; sleep 2
shot 02-script-editor
click 600 300
xdotool type --delay 20 'var n=0; while(true){n++;}'
shot 03-script-typed 0.5
# Run: the first button after Run Selected.
click \$((${RUN_X:-471})) \$((${RUN_Y:-98}))
shot 04-running 2.5
# A click on the note list while the script runs waits.
click 88 180
box=\$(xdotool search --onlyvisible --name '^Script Running\$' | head -1)
echo "stop box: \$box" >> "$out/log.txt"
shot 05-stop-box 0.5
if [ -n "\$box" ]; then
  # Return answers the box's default button, Stop Script.
  xdotool windowactivate --sync \$box; sleep 0.3; xdotool key Return
fi
shot 06-stopped 1.5
top -b -n 1 -p \$pid | tail -2 >> "$out/log.txt"
# A second endless run, ended by closing the window.
click \$((${RUN_X:-471})) \$((${RUN_Y:-98}))
shot 07-second-run 2.5
echo "second run: stop box \$(xdotool search --onlyvisible --name '^Script Running\$' | head -1)" >> "$out/log.txt"
xdotool windowactivate --sync \$win; sleep 0.3
xdotool key alt+F4
shot 08-closed-while-running 3
if kill -0 \$pid 2>/dev/null; then echo "program still running after close" >> "$out/log.txt"; else echo "program ended after close" >> "$out/log.txt"; fi
drive_stop
STEPS
drive_run_steps
grep -i "script" "$work/app.log" | tail -5 || true
