#!/bin/sh
# Drives the installed program under openbox on Xvfb beside an xterm that
# runs `cat` into a file: with the xterm in front and the main window
# shown, Alt+Z (the window hides) and, with the Trash chosen, the new-note
# hot key (refused) are each followed at once by a line typed at 20 ms a
# key, which must reach the xterm's file. Then Travel gets a script that
# runs 400 ms for every note put into it, and the hot key is followed at
# once by a line at 20 ms (and 50 ms) a key, from the main window and from
# the xterm; every line must be whole in a note of its own. Pictures and a
# log go to the folder given (default /tmp/otherprogram); DISPLAY_NUM picks
# the display (default 31). Needs a build in build/, Xvfb, openbox, xterm,
# xdotool, ImageMagick's import, unzip and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/otherprogram}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
drive_installed_copy "$build"
drive_xvfb 31
export DISPLAY="$display"

cat > "$work/steps.sh" <<STEPS
. "$common"
drive_installed_begin "$work" "$out"
main_win=\$win
xterm -geometry 70x8+640+760 -e sh -c 'cat > "$work/typed.txt"' & term=\$!
term_win=\$(xdotool search --sync --onlyvisible --class xterm | head -1)
to_term() { xdotool windowactivate --sync \$term_win; sleep 0.7; }
to_main() { xdotool windowactivate --sync \$main_win; sleep 0.7; }
line() { xdotool type --delay "\$1" "\$2"; xdotool key Return; }

# Alt+Z hides the main window: the line is the xterm's.
to_term; xdotool key alt+z; line 20 "line A1 after Alt+Z hid the main window"
shot A1-alt-z-hide 2
# Alt+Z shows it again: it takes the keyboard.
to_term; xdotool key alt+z; sleep 2
shot A2-alt-z-show 0

# The Trash chosen: the hot key is refused, the line is the xterm's.
to_main; click 88 250; sleep 1.5
to_term; xdotool key super+n; line 20 "line B1 after the hot key refused in the Trash"
shot B1-refused 1
to_term; xdotool key super+n; line 20 "line B2 after the hot key refused again"
shot B2-refused 1

# Travel runs a 400 ms script for every note put into it.
to_main
at 417 23; sleep 1.2
click 474 52; sleep 2
click 600 300
xdotool type --delay 5 "var s = tolvarnotestore['default']; var r = s.getRootCategory(); var t = '(function(c){ var e = Date.now() + 400; while (Date.now() < e) {} })'; for (var i = 0; i < r.getChildNum(); ++i) { var c = r.getChild(i); if (c.getName() == 'Travel') { c.setScript(t); s.approveScript(t); } }"
click 471 98
shot C0-script-set 1
click 306 57; sleep 1
to_main; click 88 180; sleep 1.5
for n in 1 2 3 4; do
  to_main; xdotool key super+n type --delay 20 "line C\$n abcdefghijklmnopqrstuvwxyz 0123456789 end\$n"
  sleep 3
  shot C\$n-main-20ms 0
done
for n in 5 6; do
  to_main; xdotool key super+n type --delay 50 "line C\$n abcdefghijklmnopqrstuvwxyz 0123456789 end\$n"
  sleep 3
  shot C\$n-main-50ms 0
done
for n in 7 8; do
  to_term; xdotool key super+n type --delay 20 "line C\$n abcdefghijklmnopqrstuvwxyz 0123456789 end\$n"
  sleep 3
  shot C\$n-from-xterm 0
done
# The xterm keeps what is typed into it afterwards.
to_term; line 20 "line D1 typed into the xterm at the end"
shot D1-end 1
click 88 180; sleep 6
drive_stop
kill \$term 2>/dev/null || true
STEPS
sh "$work/steps.sh"
echo "xterm's file:" >> "$out/log.txt"
cat "$work/typed.txt" >> "$out/log.txt" 2>/dev/null || true
echo "notes:" >> "$out/log.txt"
for archive in $(find "$work/home" -name '*.znf' 2>/dev/null); do
  unzip -p "$archive" 2>/dev/null | tr -d '\000' | python3 -c "
import re, sys
for m in re.finditer(r'line [A-D][0-9][^<\n]*', sys.stdin.read()):
    print('$(basename "$archive"): ' + m.group(0))" >> "$out/log.txt" || true
done
grep -E "WARN|keyboard" "$work/app.log" >> "$out/log.txt" || true
cat "$out/log.txt"
