#!/bin/sh
# Drives the program as an installed user meets it, in the graphite theme,
# under openbox on Xvfb: the build installed into a temporary prefix
# (cmake --install), a fresh home, the first start's sign-in declined, a
# note opened in a tab and typed into, the same note in a window of its own
# (maximised and restored), the Preference window with Apply on every page
# (Settings.ini compared before and after), and the object pool. Pictures
# and a log go to the folder given (default /tmp/tolvarnote-installed).
# Needs a build in build/, xvfb-run, openbox, xdotool and ImageMagick.
set -e
out="${1:-/tmp/tolvarnote-installed}"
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
shot 01-first-start 0
# The sign-in a first start asks for, then the example store's previews.
xdotool key Escape; sleep 3
xdotool key Escape; sleep 1
drive_main_window activate
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
shot 02-main-window
# Travel's notes; the first one opened in a tab, typed into and saved.
click 88 180; sleep 1
shot 03-travel
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
click 600 450
xdotool type --delay 30 "typed in the tab "
xdotool key ctrl+s
shot 04-note-in-tab 1.5
# The note list again; the first note in a window of its own.
click 306 57; sleep 1
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 2
note=\$(xdotool search --onlyvisible --name '^TolvarNote\$' | grep -v "^\$win\$" | tail -1)
eval \$(xdotool getwindowgeometry --shell \$note | sed 's/^/N/')
echo "note window: \$NX,\$NY \${NWIDTH}x\${NHEIGHT}" >> "$out/log.txt"
shot 05-note-window
# Maximised and restored by its "Max Windows" button.
xdotool mousemove --sync \$((NX + NWIDTH - 59)) \$((NY + 19)); sleep 0.3; xdotool click 1
shot 06-note-window-maximised 1.5
eval \$(xdotool getwindowgeometry --shell \$note | sed 's/^/M/')
echo "note window maximised: \$MX,\$MY \${MWIDTH}x\${MHEIGHT}" >> "$out/log.txt"
xdotool mousemove --sync \$((MX + MWIDTH - 59)) \$((MY + 19)); sleep 0.3; xdotool click 1
shot 07-note-window-restored 1.5
eval \$(xdotool getwindowgeometry --shell \$note | sed 's/^/N/')
echo "note window restored: \$NX,\$NY \${NWIDTH}x\${NHEIGHT}" >> "$out/log.txt"
xdotool key ctrl+w; sleep 1
xdotool windowactivate --sync \$win
# Tools > Preference; Apply on every page; Settings.ini before and after.
cp "$ini" "$work/before.ini"
at 417 23; sleep 1.2
shot 08-tools-menu 0
click 474 75; sleep 2
pref=\$(xdotool search --sync --onlyvisible --name 'Preference' | head -1)
eval \$(xdotool getwindowgeometry --shell \$pref | sed 's/^/P/')
echo "preference window: \$PX,\$PY \${PWIDTH}x\${PHEIGHT}" >> "$out/log.txt"
for page in 1 2 3 4 5; do
  xdotool mousemove --sync \$((PX + 60)) \$((PY - 2 + (page - 1) * 32)); sleep 0.3; xdotool click 1; sleep 1
  shot 09-preference-\$page 0.5
  # Apply
  xdotool mousemove --sync \$((PX + PWIDTH - 125)) \$((PY + PHEIGHT - 43)); sleep 0.3; xdotool click 1; sleep 1
done
if cmp -s "$work/before.ini" "$ini"; then echo "Settings.ini unchanged by Apply" >> "$out/log.txt";
else echo "Settings.ini CHANGED by Apply:" >> "$out/log.txt"; diff "$work/before.ini" "$ini" >> "$out/log.txt" || true; fi
# Cancel closes the window.
xdotool mousemove --sync \$((PX + PWIDTH - 48)) \$((PY + PHEIGHT - 43)); sleep 0.3; xdotool click 1; sleep 1
xdotool windowactivate --sync \$win
# The plain-text note of Travel in a tab, then the name editor (F2) on Travel.
click 306 57; sleep 1
click 700 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
shot 10-plain-text-note 1
click 306 57; sleep 1
click 88 180; sleep 0.5
xdotool key F2
shot 11-name-editor 1
xdotool key Escape; sleep 0.5
# Select Notes into the object pool.
click 88 180; sleep 1
xdotool key ctrl+s; sleep 1.5
shot 12-pool
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
echo "pictures in $out:"
ls "$out"
