#!/bin/sh
# Drives the installed program under openbox and trayer on Xvfb with the
# main window in the tray and an xterm clicked last, the category Travel
# running a 4 s script for every new note: the new-note hot key and the
# tray's New Note, each followed at once by a line typed (it must reach the
# note's window, none of it the xterm); the same with a click into the
# xterm while the script runs (the line stays in the xterm, the window
# comes up behind it); Alt+Z and a double click on the tray icon, each
# followed at once by typing (the main window takes the keyboard). Pictures
# and a log go to the folder given (default /tmp/traytyping). Needs a build
# in build/, xvfb-run, openbox, trayer, xterm, xdotool and ImageMagick.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/traytyping}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
drive_installed_copy "$build"

cat > "$work/steps.sh" <<STEPS
. "$common"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true & tray=\$!
drive_installed_begin "$work" "$out"
drive_travel_script 4
shot 00-travel-chosen
eval "\$(xdotool search --sync --onlyvisible --class trayer | head -1 | xargs xdotool getwindowgeometry --shell | sed 's/^/T/')"
echo "tray: \$TX,\$TY \${TWIDTH}x\${THEIGHT}" >> "$out/log.txt"
trayicon() { xdotool mousemove --sync \$((TX + TWIDTH / 2)) \$((TY + THEIGHT / 2)); sleep 0.3; }
# The xterm below where the note windows come up; what reaches it is kept.
xterm -geometry 40x5+10+880 -T other -e sh -c 'stty -icanon; cat > "$work/xterm.txt"' & term=\$!
sleep 2
# The main window goes to the tray.
xdotool windowactivate --sync "\$win" key ctrl+q
sleep 1
shot 01-in-tray
inxterm() { xdotool mousemove --sync 120 940 click 1; sleep 0.5; }
active() { echo "\$1: keyboard in \$(xdotool getactivewindow getwindowname)" >> "$out/log.txt"; }

inxterm
xdotool key super+n type --delay 40 "road1 abc after the hot key"
shot 02-hot-key-during-script 1
shot 03-hot-key-after-script 6
active "hot key"

inxterm
trayicon; xdotool click 3; sleep 1
shot 04-tray-menu 0
xdotool key Down Return type --delay 40 "road2 abc after the tray New Note"
shot 05-tray-new-note-after-script 7
active "tray New Note"

inxterm
xdotool key super+n type --delay 40 "road3 in the xterm"
sleep 1; inxterm
xdotool type --delay 40 " after my click"
shot 06-clicked-into-xterm-during-script 7
active "hot key, then a click into the xterm"

inxterm
xdotool key alt+z type --delay 40 "shown1"
shot 07-after-alt-z 2
active "Alt+Z"
xdotool key ctrl+q; sleep 1
inxterm
trayicon; xdotool click --repeat 2 --delay 80 1
xdotool type --delay 40 "shown2"
shot 08-after-tray-double-click 2
active "tray double click"
kill \$term \$tray 2>/dev/null || true
drive_stop
STEPS
DISPLAY= xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
for archive in $(find "$work/home" -name '*.znf' 2>/dev/null); do
  body=$(unzip -p "$archive" index.htm 2>/dev/null || true)
  for line in "road1 abc after the hot key" "road2 abc after the tray New Note" "road3" "shown1" "shown2"; do
    case "$body" in
      *"$line"*) echo "$(basename "$archive"): $line" >> "$out/log.txt" ;;
    esac
  done
done
echo "typed into the xterm: \"$(cat "$work/xterm.txt" 2>/dev/null)\"" >> "$out/log.txt"
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
