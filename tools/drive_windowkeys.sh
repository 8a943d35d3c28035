#!/bin/sh
# Drives the installed program under openbox with a tray (trayer) on Xvfb,
# with the compose input method (QT_IM_MODULE=compose): a note opened in its
# own window holds the keyboard, and a new note is asked for from there by
# Alt+N, Ctrl+N, the new-note hot key and the tray's New Note, each followed
# at once by a line typed at 20 ms a key (one at 90 ms), with the main window
# shown, hidden to the tray and minimised. Then "café" and "naïve" typed
# through compose sequences right after the hot key, after a template whose
# script takes 400 ms, and after Ctrl+N in the grid. The note archives are
# then searched for every line, which must be whole in a note of its own.
# Pictures and a log go to the folder given (default /tmp/windowkeys). Needs
# a build in build/, xvfb-run, openbox, trayer, xdotool, ImageMagick's
# import, unzip, sqlite3 and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/windowkeys}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
drive_installed_copy "$build"

# A first start unpacks the example store; then the user's slow template.
cat > "$work/first.sh" <<STEPS
. "$common"
drive_installed_begin "$work" "$out"
drive_stop
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/first.sh"
python3 - "$work/home/.local/share/TolvarNote/NoteTemplates/en/slow.znt" <<'PY'
import os, sys, zipfile
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("tolvarnote_template.json", '{ "templeName" : "Slow", "templeIcon" : "icon.png" }')
    z.writestr("index.htm", "<p>From the slow template</p>")
    z.writestr("tolvarnote_template.js", "(function () { var end = Date.now() + 400; while (Date.now() < end) {} })")
PY

# The compose sequences of "café" and "naïve", typed at once after line NUMBER's
# start, then the rest of the line.
cat > "$work/compose.sh" <<'SH'
xdotool type --delay 20 "line $1 caf"
xdotool key Multi_key apostrophe e
xdotool type --delay 20 " na"
xdotool key Multi_key quotedbl i
xdotool type --delay 20 "ve $2"
SH

cat > "$work/steps.sh" <<STEPS
. "$common"
export QT_IM_MODULE=compose LANG=C.UTF-8
# A Compose key on the keyboard, as a user of compose sequences has one:
# without it xdotool maps Multi_key for the moment of each key only, and a
# program busy in a script reads the key after the mapping is gone.
xmodmap -e "keycode 135 = Multi_key"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 & tray=\$!
sleep 2
drive_installed_begin "$work" "$out"
main_win=\$win
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
# Travel's first note in a window of its own, a line typed there.
click 88 180; sleep 1.5
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 3
note_win=\$(xdotool getactivewindow)
# The note window in front with the keyboard, the caret at its text's end.
focus_note() {
  xdotool windowactivate --sync \$note_win; sleep 0.5
  eval "\$(xdotool getwindowgeometry --shell \$note_win | sed 's/^/N/')"
  xdotool mousemove --sync \$((NX + NWIDTH / 2)) \$((NY + NHEIGHT / 2)) click 1; sleep 0.5
  xdotool key ctrl+End
}
tray_new_note() {
  xdotool mousemove --sync 1268 1010; sleep 0.5
  xdotool click 3; sleep 1
}
focus_note
xdotool key Return type --delay 20 "typed in the note window first"
shot 00-note-window 1

# The main window shown.
focus_note; xdotool key alt+n type --delay 20 "line 01 Alt+N from the note window, main shown"
shot 01-alt-n-shown 3
focus_note; xdotool key ctrl+n type --delay 20 "line 02 Ctrl+N from the note window, main shown"
shot 02-ctrl-n-shown 3
focus_note; xdotool key super+n type --delay 20 "line 03 hot key from the note window, main shown"
shot 03-hot-key-shown 3
focus_note; tray_new_note; xdotool key Down Return type --delay 20 "line 04 tray New Note from the note window, main shown"
shot 04-tray-shown 3

# The main window hidden to the tray.
xdotool windowactivate --sync \$main_win; sleep 0.5; xdotool key ctrl+q; sleep 1
focus_note; tray_new_note
shot 10a-tray-menu-hidden 0
xdotool key Down Return type --delay 20 "line 10 tray New Note, main hidden"
shot 10-tray-hidden 3
focus_note; tray_new_note; xdotool key Down Return type --delay 90 "line 11 tray New Note at 90 ms, main hidden"
shot 11-tray-hidden-slow 3
focus_note; xdotool key super+n type --delay 20 "line 12 hot key, main hidden"
shot 12-hot-key-hidden 3
focus_note; xdotool key ctrl+n type --delay 20 "line 13 Ctrl+N from the note window, main hidden"
shot 13-ctrl-n-hidden 3
focus_note; xdotool key alt+n type --delay 20 "line 14 Alt+N from the note window, main hidden"
shot 14-alt-n-hidden 3

# The main window minimised.
xdotool key alt+z; sleep 2
xdotool windowminimize --sync \$main_win; sleep 1
focus_note; xdotool key ctrl+n type --delay 20 "line 20 Ctrl+N from the note window, main minimised"
shot 20-ctrl-n-minimised 3
xdotool windowminimize --sync \$main_win; sleep 1
focus_note; xdotool key super+n type --delay 20 "line 21 hot key, main minimised"
shot 21-hot-key-minimised 3
xdotool windowminimize --sync \$main_win; sleep 1
focus_note; tray_new_note; xdotool key Down Return type --delay 20 "line 22 tray New Note, main minimised"
shot 22-tray-minimised 3
xdotool windowminimize --sync \$main_win; sleep 1
focus_note; xdotool key alt+n type --delay 20 "line 23 Alt+N from the note window, main minimised"
shot 23-alt-n-minimised 3

# Composed text through the input method.
xdotool windowactivate --sync \$main_win; sleep 1
drive_edit_first "edited before the composed lines"
xdotool key super+n; sh "$work/compose.sh" 30 "after the hot key"
shot 30-composed-hot-key 3
drive_edit_first "edited before the composed template line"
click 249 23; sleep 1
click 361 400; sleep 1.5
shot 31a-template-menu 0
at 575 476; xdotool click 1; sh "$work/compose.sh" 31 "after the slow template"
shot 31-composed-template 3
drive_edit_first "edited before the composed Ctrl+N line"
xdotool key ctrl+n; sh "$work/compose.sh" 32 "after Ctrl+N in the grid"
shot 32-composed-ctrl-n 3
click 88 180; sleep 6
shot 40-end 1
drive_stop
kill \$tray 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
# Which archive holds which line, and whether it is whole there.
for archive in $(find "$work/home" -name '*.znf' 2>/dev/null); do
  body=$(unzip -p "$archive" 2>/dev/null | tr -d '\000' || true)
  for n in 01 02 03 04 10 11 12 13 14 20 21 22 23 30 31 32; do
    case "$body" in
      *"line $n "*) whole=$(printf '%s' "$body" | python3 -c "import re, sys; t = sys.stdin.read(); m = re.search(r'line $n [^<\n]*', t); print(m.group(0) if m else '')")
                    echo "$(basename "$archive"): $whole" >> "$out/log.txt" ;;
    esac
  done
  case "$body" in
    *"typed in the note window first"*) echo "$(basename "$archive"): the note window's own note" >> "$out/log.txt" ;;
  esac
done
# Plain text notes keep their text in the store's index.
sqlite3 "$work/home/.local/share/TolvarNote/example/index.zns" \
  "SELECT uid || ' (row): ' || content FROM note WHERE content LIKE 'line %'" >> "$out/log.txt"
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
