#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox with a tray (trayer) on a 1280x900 Xvfb, against
# tools/fake_cloud_service.py on 127.0.0.1, and checks where keys typed at
# once (20 ms a key, no pause) go right after a command opens a dialog or
# an editor: the store "example", a synced copy bound to the account "Local
# Cloud", on a small disk of its own.
#  - Note History > right click > Replace With while Apple pie's tab holds
#    unsaved text: keys and Escape go to the "Unsaved Changes" question;
#  - the plain text editor's search box (Ctrl+F, a word, Return, Return):
#    the note's text stays as it was, in a tab and in a note window;
#  - Help > Feedback: the keys land in the form's text box;
#  - Network > Force Download with a tab whose write succeeds, and with the
#    disk full (the write fails and the program asks);
#  - File > Import From FileSystem into a category whose script runs 4 s,
#    Escape during the run;
#  - a new note by the hot key and the tray's New Note from an active note
#    window, then with the main window hidden to the tray and nothing of
#    ours active: each line whole in its new note. (Step 9 tries to choose
#    Getting Started first; where the click misses, the notes go to Travel
#    and its 4 s script runs before their windows open.)
# The store's rows and archives are read back after each step. Pictures
# and a log go to the folder given (default /tmp/tolvarnote-dialogkeys).
# Needs a build in build/, xvfb-run, openbox, trayer, xdotool,
# ImageMagick's import, python3, sqlite3, unzip and openssl, and root (the
# store's disk is a tmpfs).
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out "${1:-/tmp/tolvarnote-dialogkeys}"
rm -f "$out/log.txt" "$out"/*.png
fake_example_binding
fake_service_start false "$files" "$profile"
fake_two_copies
# Copy A's data on a 24 MB disk of its own, which a step fills up.
mv "$dataA" "$work/dataA-saved"
mkdir -p "$dataA"
mount -t tmpfs -o size=24m tmpfs "$dataA"
trap 'kill $fake 2>/dev/null; umount "$dataA" 2>/dev/null' EXIT
cp -r "$work/dataA-saved/." "$dataA/"
rm -rf "$work/dataA-saved"
sources="$work/sources"
mkdir -p "$sources"
for n in 1 2 3; do echo "imported text $n" > "$sources/note$n.txt"; done

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
work="$work" out="$out" tools="$tools" files="$files" data="$dataA/example"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 & tray=\$!
sleep 1
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
log() { echo "\$*" >> "$out/log.txt"; }
start() {
  export HOME="$work/\$1" XDG_RUNTIME_DIR="$work/\$1/xdg"
  "$work/prefix/bin/tolvarnote" >>"$out/app-\$1.log" 2>&1 & pid=\$!
  drive_main_window activate
  sleep 14
  # A start that asks for a sign-in is declined, so that no key goes there.
  if xdotool search --onlyvisible --name 'Sign In|Login' >/dev/null 2>&1; then xdotool key Escape; sleep 1; fi
  drive_main_window activate
}
stop() { kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true; }
# Clicks at DX,DY of the main window.
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at "\$1" "\$2"; xdotool click "\${3:-1}"; }
# The note's text in the archive (tags taken out) and in the row.
body() {
  uid=\$(sqlite3 "\$data/index.zns" "select uid from note where title = '\$1'")
  unzip -p "\$data/notes/\$uid.znf" index.htm 2>/dev/null | sed 's/<[^>]*>//g' | tr -s ' \n' ' ' | cut -c1-400
}
row() { sqlite3 "\$data/index.zns" "select replace(content, char(10), ' | ') from note where title = '\$1'" | cut -c1-400; }
# Which notes (titles) hold TEXT, in archive or row; "nowhere" if none.
where() {
  found=""
  for f in "\$data"/notes/*.znf; do
    if unzip -p "\$f" index.htm 2>/dev/null | grep -q "\$1"; then
      found="\$found [archive of \$(sqlite3 "\$data/index.zns" "select title from note where uid = '\$(basename "\$f" .znf)'")]"
    fi
  done
  rows=\$(sqlite3 "\$data/index.zns" "select title from note where content like '%\$1%'" | tr '\n' ';')
  [ -z "\$rows" ] || found="\$found [rows: \$rows]"
  log "  \"\$1\":\${found:- nowhere}"
}
alive() { if kill -0 \$pid 2>/dev/null; then log "\$1: running"; else log "\$1: THE PROGRAM IS GONE"; fi; }
. "$tools/drive_snapshot_helpers.sh"
# The note list's tab first: the search box is on it.
opennote() {
  xdotool mousemove 430 127 click 1; sleep 0.7
  xdotool mousemove 650 153 click 1
  xdotool key ctrl+a
  xdotool type --delay 60 "\$1"
  sleep 1
  xdotool key Down; sleep 0.3
  xdotool key Return; sleep 2
}
. "$work/walk.sh"
stop
kill \$tray 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
sed -n '/^# --- walk ---$/,$p' "$0" | tail -n +2 > "$work/walk.sh"
printf 'sources="%s"\n' "$sources" | cat - "$work/walk.sh" > "$work/walk2.sh" && mv "$work/walk2.sh" "$work/walk.sh"
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "work: $work" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
exit 0
# --- walk ---
start A
log "main window: $X,$Y ${WIDTH}x${HEIGHT}"
shot 00-started 0

# 1. Two snapshots with Apple pie edited and synced between them, so that
# Note History has an older row.
snapdialog
dialog_click 270 219 4
closedialog
opennote apple
typeline "Edited between the snapshots"
xdotool key ctrl+s; sleep 1
syncall
snapdialog
dialog_click 270 219 4
closedialog
log "1. Apple pie saved: $(body 'Apple pie')"

# 2. Apple pie's tab holds unsaved text; Note History, the older row
# right-clicked > Replace With, then at once keys and Escape.
xdotool mousemove 225 127 click 1; sleep 1
xdotool mousemove 148 275 click 1; sleep 2
xdotool mousemove 660 300 click 1; sleep 1
xdotool mousemove 560 127 click 1; sleep 1
typeline "Typed and not saved"
shot 02a-tab-typed 0
xdotool mousemove 418 94 click 1; sleep 0.7
xdotool mousemove 468 120 click 1; sleep 5
shot 02b-history 0
xdotool mousemove 800 609 click 3; sleep 1
xdotool mousemove 840 620 click 1
xdotool type --delay 20 "qkeys typed at the question"
shot 02c-question-typed 0.5
xdotool key Escape
shot 02d-after-escape 1.5
log "2. Apple pie after the question's Escape: $(body 'Apple pie')"
log "   questions answered so far: $(grep -c 'unsaved changes kept' "$out/app-A.log")"
# Again, Escape alone at once: it answers the question, keep editing.
xdotool mousemove 418 94 click 1; sleep 0.7
xdotool mousemove 468 120 click 1; sleep 5
xdotool mousemove 800 609 click 3; sleep 1
xdotool mousemove 840 620 click 1
xdotool key Escape
shot 02f-question-escape 1.5
log "   after Replace With and Escape at once: questions answered: $(grep -c 'unsaved changes kept' "$out/app-A.log"); Apple pie: $(body 'Apple pie' | tail -c 60)"
xdotool key Escape; sleep 1.5
where "keys typed at the question"
xdotool key Escape; sleep 1.5
shot 02e-history-closed 0
xdotool mousemove 700 740 click 1; sleep 0.5
xdotool key ctrl+s; sleep 1
log "   Apple pie after Ctrl+S in its tab: $(body 'Apple pie')"
where "Typed and not saved"
where "keys typed at the question"

# 3. The plain text editor's search box: Packing list in a tab, Ctrl+F, a
# word, Return, Return, Escape, all at once.
before=$(row 'Packing list')
opennote passport
xdotool mousemove 700 600 click 1; sleep 0.5
xdotool key ctrl+f type --delay 20 "Passport"
xdotool key Return Return
shot 03a-search 0.5
xdotool key Escape
shot 03b-search-closed 1
xdotool key ctrl+s; sleep 1
after=$(row 'Packing list')
if [ "$before" = "$after" ]; then log "3. Packing list unchanged by the search: $after"; else log "3. PACKING LIST CHANGED by the search: before: $before; after: $after"; fi

# 4. Help > Feedback, keys at once.
drive_main_window activate
click 596 24; sleep 1
xdotool key Up Up Return
xdotool type --delay 20 "feedback typed at once"
shot 04-feedback 1
log "4. feedback keys:"
where "feedback typed at once"

# 5. Force Download: a line typed into Packing list's tab, then at once
# keys after the click; the write succeeds.
opennote passport
typeline "Typed before Force Download"
click 337 24; sleep 1
click 400 205
xdotool type --delay 20 "keys after Force Download"
shot 05a-force-download 1
shot 05b-after-download 6
xdotool key Return; sleep 1
shot 05c-after-box 0
log "5. after Force Download, write succeeding:"
where "Typed before Force Download"
where "keys after Force Download"
log "   Packing list: $(row 'Packing list')"

# 6. Force Download with the disk full: the write fails, the program asks;
# keys at once, then Escape (keep editing); Ctrl+S once there is room.
opennote passport
typeline "Typed with the disk full"
dd if=/dev/zero of="$data/../filler" bs=64k 2>/dev/null || true
click 337 24; sleep 1
click 400 205
xdotool type --delay 20 "keys at the failed save"
shot 06a-failed-save-typed 1
xdotool key Return
xdotool type --delay 20 "keys at the question"
shot 06b-question-typed 1.5
xdotool key Escape
shot 06c-kept-editing 3
log "6. disk full, kept editing:"
where "Typed with the disk full"
where "keys at the failed save"
where "keys at the question"
rm -f "$data/../filler"
xdotool mousemove 700 740 click 1; sleep 0.5
xdotool key ctrl+s
shot 06d-saved 2
log "   after Ctrl+S with room: Packing list: $(row 'Packing list')"
where "Typed with the disk full"
where "keys at the failed save"
where "keys at the question"

# 7. File > Import From FileSystem into Travel (a 4 s script per note),
# Escape during the run, keys typed at once after it.
drive_main_window activate
click 66 57; sleep 1
RUN_X=471 RUN_Y=98 drive_travel_script 4
drive_import_folder "$sources" "$out/log.txt"
shot 07a-import-listed 0.5
xdotool mousemove --sync $((IX + 463)) $((IY + 102)); sleep 0.3; xdotool click 1
sleep 1.5
shot 07b-import-running 0
xdotool key Escape
xdotool type --delay 20 "keys after the import's Escape"
shot 07c-import-escape 0.5
shot 07d-import-later 8
alive "7. after the import's Escape"
log "   Travel's imported notes: $(sqlite3 "$data/index.zns" "select n.title from note n join category c on n.categoryId = c.uid where c.name = 'Travel' and n.title like 'note%'" | tr '\n' ' ')"
where "keys after the import"
xdotool key Escape; sleep 1
shot 07e-import-closed 1

# 8. A note window active: Packing list (found by the list's search box)
# in its own window; Ctrl+F, a word, Return, Return, Escape; then the hot
# key and the tray's New Note, each with a line at once.
drive_main_window activate
before=$(row 'Packing list')
xdotool mousemove 430 127 click 1; sleep 0.7
xdotool mousemove 650 153 click 1
xdotool key ctrl+a; xdotool type --delay 60 "passport"; sleep 1.5
xdotool mousemove 500 300 click 1; sleep 0.5
xdotool key alt+Return; sleep 3
note_win=$(xdotool getactivewindow)
log "8. note window: $(xdotool getwindowname "$note_win")"
eval "$(xdotool getwindowgeometry --shell "$note_win" | sed 's/^/N/')"
xdotool mousemove --sync $((NX + NWIDTH / 2)) $((NY + NHEIGHT / 2)) click 1; sleep 0.5
shot 08a-note-window 0
xdotool key ctrl+f type --delay 20 "Passport"
xdotool key Return Return
shot 08b-window-search 0.5
xdotool key Escape; sleep 1
xdotool key ctrl+s; sleep 1
after=$(row 'Packing list')
if [ "$before" = "$after" ]; then log "   Packing list unchanged by the window's search"; else log "   PACKING LIST CHANGED by the window's search: before: $before; after: $after"; fi
xdotool windowactivate --sync "$note_win"; sleep 0.5
xdotool key super+n type --delay 20 "line 81 hot key from the note window"
shot 08c-hot-key-window 3
xdotool key ctrl+s; sleep 1
xdotool windowactivate --sync "$note_win"; sleep 0.5
xdotool mousemove --sync 1268 890; sleep 0.5; xdotool click 3; sleep 1
xdotool key Down Return type --delay 20 "line 82 tray New Note from the note window"
shot 08d-tray-new-window 3
xdotool key ctrl+s; sleep 1

# 9. The main window hidden to the tray, nothing of ours active: the hot
# key and the tray's New Note, each with a line at once, into the category
# clicked (meant: Getting Started, no script); last the hot key into
# Travel, whose script runs 4 s.
drive_main_window activate
click 66 57; sleep 1
click 88 128; sleep 1
xdotool key ctrl+q; sleep 1.5
xdotool windowminimize "$note_win" 2>/dev/null || true; sleep 1
shot 09a-hidden 0
xdotool key super+n type --delay 20 "line 91 hot key, main hidden"
shot 09b-hot-key-hidden 3
xdotool key ctrl+s; sleep 1
xdotool windowminimize "$(xdotool getactivewindow)"; sleep 1
xdotool mousemove --sync 1268 890; sleep 0.5; xdotool click 3; sleep 1
shot 09c-tray-menu 0
xdotool key Down Return type --delay 20 "line 92 tray New Note, main hidden"
shot 09d-tray-new-hidden 3
xdotool key ctrl+s; sleep 1
xdotool windowminimize "$(xdotool getactivewindow)"; sleep 1
xdotool key alt+z; sleep 2
drive_main_window activate
click 66 57; sleep 1
click 88 180; sleep 1
xdotool key ctrl+q; sleep 1.5
xdotool key super+n type --delay 20 "line 93 hot key into the slow category, main hidden"
shot 09e-hot-key-slow-hidden 8
xdotool key ctrl+s; sleep 1
shot 10-end 1
stop
for n in 81 82 91 92 93; do
  where "line $n "
  for f in "$data"/notes/*.znf; do
    unzip -p "$f" index.htm 2>/dev/null | python3 -c "import re, sys; t = sys.stdin.read(); m = re.search(r'line $n [^<\n]*', t); print('  whole: ' + m.group(0)) if m else None" >> "$out/log.txt"
  done
  sqlite3 "$data/index.zns" "select '  row: ' || content from note where content like 'line $n %'" >> "$out/log.txt"
done
