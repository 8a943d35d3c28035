#!/bin/sh
# Drives scripts that close, load and make stores in the installed program,
# under openbox on Xvfb, through Tools > Script Editor:
#   1. A script closes the default store and loads it again: the store is
#      open once the script ended (Settings.ini still lists it).
#   3. A note open in a tab; a script closes its store's database
#      (closeDb()); back in the tab (no crash) the user types and presses
#      Ctrl+S: the note could not be saved, said so, the text and its
#      unsaved mark stay, no archive holds the text.
#   2. A store made with New NoteStore is reached by a script at once
#      (tolvarnotestore['Made']); the log says what the script saw.
# UNDER_GDB=1 runs the program under gdb (a crash's stack in its log).
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-scriptstores). Needs a build in build/, xvfb-run, openbox,
# xdotool and ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-scriptstores}"
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out" ${UNDER_GDB:+gdb}
run() { click ${RUN_X:-471} ${RUN_Y:-98}; }
editor_tab() { drive_main_window activate; click ${EDITOR_TAB_X:-514} ${EDITOR_TAB_Y:-56}; sleep 1; }
# Replaces the script editor's text with the script given.
script() { click 600 300; xdotool key ctrl+a; xdotool type --delay 5 "\$1"; sleep 0.5; }
ini="$work/home/.config/TolvarNote/Settings.ini"
shot 00-start

# 1. Closed and loaded again by one script.
at 417 23; sleep 1.2
click 474 52; sleep 2
shot 01-script-editor
script "var s = tolvarnotestore['default']; var f = s.getStoreFileFullName(); tolvarnotegui.closeNoteStore(s); var t = tolvarnotegui.loadNoteStore(f); tolvarnotegui.showMainStatus('loaded again: ' + t.getStoreName());"
run
shot 02-closed-and-loaded 3
# The previews of the store loaded again, if they show.
xdotool key Escape; sleep 1
shot 02b-after 1
echo "1. stores listed after close and load: \$(grep -c storefile "\$ini" || true)" >> "$out/log.txt"
grep "storefile\|defaultStoreFile" "\$ini" >> "$out/log.txt" || true

# 3. A note open in a tab, typed into; a script closes its store's database;
# Ctrl+S in the tab.
drive_main_window activate
click 88 180; sleep 1
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 2
shot 03-note-in-tab 1
editor_tab
script "tolvarnotestore['default'].closeDb(); tolvarnotegui.showMainStatus('the script closed the store database');"
run
shot 03b-closed-by-script 2
click ${NOTE_TAB_X:-700} ${NOTE_TAB_Y:-56}; sleep 1
shot 03ba-note-tab-again 1
click 600 450
xdotool type --delay 30 "typed after the store closed "
shot 03bb-typed 0.5
xdotool key ctrl+s
shot 03c-saved-into-closed-store 2
echo "3. message: \$(xdotool search --onlyvisible --name '^Save\$' | wc -l) Save box(es)" >> "$out/log.txt"
found=0
for a in "$work"/home/.local/share/TolvarNote/example/notes/*.znf; do
  if unzip -p "\$a" index.htm 2>/dev/null | grep -q "typed after the store closed"; then found=\$((found + 1)); fi
done
echo "   archives holding the typed text: \$found" >> "$out/log.txt"
xdotool key Return; sleep 1
shot 03d-edit-kept 1

# 2. New NoteStore, then a script looks for it.
drive_main_window activate
click 40 82; sleep 1
shot 04-new-menu
xdotool key Up Return; sleep 2
shot 05-wizard
wiz=\$(xdotool getactivewindow)
eval \$(xdotool getwindowgeometry --shell \$wiz | sed 's/^/W/')
xdotool mousemove \$((WX + 97)) \$((WY + 60)) click 1; sleep 0.5
xdotool mousemove \$((WX + 249)) \$((WY + 178)) click 1
xdotool type --delay 30 Made
xdotool mousemove \$((WX + 252)) \$((WY + 211)) click 1
xdotool key ctrl+a
xdotool type --delay 10 "$work/stores"
shot 06-wizard-filled 0.5
xdotool mousemove \$((WX + 466)) \$((WY + 289)) click 1
shot 07-made 2
editor_tab
script "throw 'script sees: ' + (tolvarnotestore['Made'] ? tolvarnotestore['Made'].getStoreFileFullName() : 'nothing');"
run
shot 08-script-sees-made 2
echo "2. made: \$(ls "$work/stores/Made/index.zns" 2>/dev/null || echo none)" >> "$out/log.txt"
echo "   \$(grep -o 'script sees: [^"]*' "$work/app.log" | tail -1)" >> "$out/log.txt"

drive_stop
STEPS
drive_run_steps
