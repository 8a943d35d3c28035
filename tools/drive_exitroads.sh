#!/bin/sh
# Drives the roads out of the installed program, under openbox on Xvfb,
# while a note's editor holds text that could not be written: a note is
# opened in a tab (or in a window of its own), a script closes its store's
# database (closeDb()), the user types and presses Ctrl+S ("Could not
# save..."). Then each road in turn:
#   1. Alt+F4, the window's close button and File > Exit each ask
#      "Unsaved Changes"; "keep editing" (Escape) keeps the program and the
#      text. Ctrl+Q only minimises and asks nothing. Alt+F4 again and
#      "discard these changes" ends the program.
#   2. The note in a window of its own: Alt+F4 on it asks, and keeps it;
#      File > Exit asks, "discard these changes" ends the program.
#   3. With a tray (trayer): the close button hides the window to the
#      tray; the last note window closing leaves the program in the tray;
#      the tray's Exit asks, "discard these changes" ends the program.
#   4. Two stores (a second unpacked example store listed in Settings.ini):
#      the second store's database closed while the Tag tab shows its tags
#      (its rows leave the trees), its note's text cannot be
#      written, the first store's can; File > Exit writes the one, asks
#      about the other only, "discard these changes" ends the program.
# No archive ever holds the text, and the note keeps the text stored before.
# PARTS="1 3" takes only those parts (all four by default). UNDER_GDB=1 runs the program under
# gdb (a crash's stack in its log). Pictures and a log go to the folder
# given (default /tmp/tolvarnote-exitroads). Needs a build in build/,
# xvfb-run, openbox, trayer, xdotool, xwininfo, ImageMagick, unzip and
# sqlite3.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-exitroads}"
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out" ${UNDER_GDB:+gdb}
log() { echo "\$*" >> "$out/log.txt"; }
# A program that ended stays a zombie of this shell until waited for.
alive() { if grep -qs '^State:[[:space:]]*[^Z]' /proc/\$pid/status; then echo running; else echo ended; fi; }
# The archives of the store's notes folder (the example store's by default)
# that hold the text.
archives() {
  found=0
  for a in "\${2:-$work/home/.local/share/TolvarNote/example/notes}"/*.znf; do
    if unzip -p "\$a" index.htm 2>/dev/null | grep -q "\$1"; then found=\$((found + 1)); fi
  done
  echo \$found
}
# Clicks "discard these changes" of the question shown.
discard() {
  q=\$(xdotool search --onlyvisible --name '^Unsaved Changes\$' | head -1)
  if [ -z "\$q" ]; then log "  no question to answer"; return 0; fi
  # Where the question's own window is, without the frame around it.
  QX=\$(xwininfo -id \$q | sed -n 's/.*Absolute upper-left X: *//p')
  QY=\$(xwininfo -id \$q | sed -n 's/.*Absolute upper-left Y: *//p')
  QW=\$(xwininfo -id \$q | sed -n 's/.*Width: *//p')
  QH=\$(xwininfo -id \$q | sed -n 's/.*Height: *//p')
  xdotool mousemove --sync \$((QX + QW - 247)) \$((QY + QH - 25)); sleep 0.5
  xdotool click 1
}
wait_end() { for i in 1 2 3 4 5 6 7 8 9 10; do [ "\$(alive)" = running ] || break; sleep 1; done; }
start_again() {
  if [ -n "${UNDER_GDB:-}" ]; then
    gdb -q -batch -ex run -ex bt --args "$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
  else
    "$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
  fi
  sleep 8
  xdotool key Escape; sleep 3
  drive_main_window activate
}
# A script closes the database of the store named (the default store).
close_db() {
  at 417 23; sleep 1.2
  click 474 52; sleep 2
  click 600 300; xdotool key ctrl+a
  xdotool type --delay 5 "tolvarnotestore['\${1:-default}'].closeDb();"
  click 471 98; sleep 2
}
# PARTS names the parts to take (all four by default).
part() { case " \${PARTS:-1 2 3 4} " in *" \$1 "*) return 0 ;; esac; return 1; }
shot 00-start
if part 1; then
# 1. A note of Travel in a tab.
click 88 180; sleep 1
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
shot 01-note-in-tab
close_db
shot 02-script-ran
# The tree after the script: the rows of the store's categories.
click 88 180
shot 02b-tree-clicked 1
click 550 56; sleep 1
click 600 450
xdotool type --delay 30 "typed after the script "
xdotool key ctrl+s
shot 03-could-not-save 2
xdotool key Return; sleep 1
shot 04-kept 1
log "after Ctrl+S: archives holding the text: \$(archives 'typed after the script')"

xdotool key alt+F4
shot 05-alt-f4-asks 2
xdotool key Escape
shot 06-alt-f4-kept 1
log "Alt+F4, keep editing: program \$(alive)"

click 1130 22
shot 07-close-button-asks 2
xdotool key Escape
log "close button, keep editing: program \$(alive)"

click 248 23
shot 08-file-menu 1
click 324 74
shot 09-file-exit-asks 2
xdotool key Escape
log "File > Exit, keep editing: program \$(alive)"

xdotool key ctrl+q
shot 10-ctrl-q 2
log "Ctrl+Q: \$(xdotool search --onlyvisible --name '^Unsaved Changes\$' | wc -l) question(s), program \$(alive)"
xdotool windowactivate --sync \$win 2>/dev/null || true
shot 11-back 2

xdotool key alt+F4
sleep 2
discard
shot 12-discarded 2
wait_end
log "Alt+F4, discard these changes: program \$(alive)"
log "  archives holding the text: \$(archives 'typed after the script'), the note's text stored before: \$(archives 'the ridge walk')"
else
  kill \$pid; wait_end
fi

if part 2; then
# 2. The note in a window of its own.
start_again
click 88 180; sleep 1
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 3
note_win=\$(xdotool getactivewindow)
shot 20-note-window
drive_main_window activate
close_db
xdotool windowactivate --sync \$note_win
eval "\$(xdotool getwindowgeometry --shell \$note_win | sed 's/^/N/')"
xdotool mousemove \$((NX + 200)) \$((NY + 150)) click 1
xdotool type --delay 30 "typed in the window "
xdotool key ctrl+s
shot 21-window-could-not-save 2
xdotool key Return; sleep 1
xdotool key alt+F4
shot 22-window-alt-f4-asks 2
xdotool key Escape
shot 23-window-kept 1
log "note window Alt+F4, keep editing: window \$(xdotool search --onlyvisible --name . 2>/dev/null | grep -c "^\$note_win\$") shown, program \$(alive)"
drive_main_window activate
click 248 23; sleep 1
click 324 74
shot 24-exit-asks-for-window 2
discard
shot 25-discarded 2
wait_end
log "File > Exit with the window, discard these changes: program \$(alive)"
log "  archives holding the text: \$(archives 'typed in the window'), the note's text stored before: \$(archives 'the ridge walk')"
fi

if part 3; then
# 3. With a tray: the window's close button hides the window there; the
# last note window closing leaves the program in the tray; the tray's Exit
# asks.
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 & tray=\$!
sleep 2
start_again
click 88 180; sleep 1
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 3
note_win=\$(xdotool getactivewindow)
drive_main_window activate
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
close_db
click 550 56; sleep 1
click 600 450
xdotool type --delay 30 "typed with a tray "
xdotool key ctrl+s
sleep 2
xdotool key Return; sleep 1
shot 30-tray-kept 1
click 1130 22
shot 31-hidden-to-tray 2
log "with a tray, close button: \$(xdotool search --onlyvisible --name '^Unsaved Changes\$' | wc -l) question(s), program \$(alive)"
xdotool windowactivate --sync \$note_win; sleep 1
xdotool key alt+F4
shot 32-note-window-closed 3
log "  the last note window closed while the main window is in the tray: program \$(alive)"
# The tray icon: the panel's right end, at the bottom of the screen.
xdotool mousemove --sync 1268 1010; sleep 0.5
xdotool click 3
shot 33-tray-menu 1
xdotool key Up Return
shot 34-tray-exit-asks 2
log "  tray Exit: \$(xdotool search --onlyvisible --name '^Unsaved Changes\$' | wc -l) question(s)"
discard
wait_end
log "  tray Exit, discard these changes: program \$(alive)"
log "  archives holding the text: \$(archives 'typed with a tray'), the note's text stored before: \$(archives 'the ridge walk')"
kill \$tray 2>/dev/null || true
fi

if part 4; then
# 4. A second store: its note's edit cannot be written, an edit of the
# first store's note can; File > Exit writes the one and asks about the
# other.
if [ "\$(alive)" = running ]; then kill \$pid; wait_end; fi
drive_unpack_example "$work/prefix/share/tolvarnote/assets/example.zip" "$work/second" second
sqlite3 "$work/second/index.zns" "UPDATE setting SET value='Second Notes' WHERE key='root_name'; UPDATE note SET title='Second lake' WHERE title='Mountain lake weekend'"
ini="$work/home/.config/TolvarNote/Settings.ini"
python3 - "\$ini" "$work/second/index.zns" <<'PY'
import re, sys
path, store = sys.argv[1], sys.argv[2]
text = open(path).read()
head, sep, rest = text.partition("[NoteStores]\n")
body, nl, tail = rest.partition("\n[")
n = int(re.search(r"^size=(\d+)", body, re.M).group(1))
row = "%d\\\\storefile=%s\nsize=%d" % (n + 1, store, n + 1)
body = re.sub(r"^size=\d+", lambda m: row, body, flags=re.M)
open(path, "w").write(head + sep + body + nl + tail)
PY
cat "\$ini" >> "$out/log.txt"
start_again
shot 40-two-stores
# The first store's note in a tab, from Travel; the second store's from its
# tag Travel.
click 88 180; sleep 1
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
click 375 56; sleep 1
click 158 56; sleep 1
click 87 179; sleep 1.5
shot 41-second-store-tag
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
shot 42-second-store-tab 1
# The script closes the second store's database while the tag tree shows
# its tags: its rows leave the tag and category trees, the first store's stay.
close_db second
shot 42b-tags-after-close 1
click 71 56; sleep 1
shot 42c-tree-after-close 1
click 158 56; sleep 1
shot 42d-tags-again 1
click 700 56; sleep 1
click 600 450
xdotool type --delay 30 "typed in the second store "
xdotool key ctrl+s
shot 43-second-could-not-save 2
xdotool key Return; sleep 1
click 550 56; sleep 1
click 600 450
xdotool type --delay 30 "typed in the first store "
shot 44-first-typed 1
click 248 23; sleep 1
click 324 74
shot 45-exit-asks-for-second 2
discard
wait_end
log "two stores, File > Exit, discard these changes: program \$(alive)"
log "  second store's archives holding its text: \$(archives 'typed in the second store' "$work/second/notes")"
log "  first store's archives holding its text: \$(archives 'typed in the first store')"
fi
drive_stop
STEPS
drive_run_steps
