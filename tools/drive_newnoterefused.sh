#!/bin/sh
# Drives the installed program under openbox with a tray host (trayer) on
# Xvfb through every road that makes a note while no note can be made:
#  1. the Trash chosen: File > New Note, Create > New Note, the title row's
#     menu, Ctrl+N in the category tree, the new-note hot key (Meta+N) and
#     the tray menu's New Note each say in the status bar why no note is
#     made, with no box (a box would catch what is typed next);
#  2. keys typed into the search box around the hot key all stay there;
#  3. the main window hidden to the tray: the hot key's refusal is told by
#     the tray;
#  4. the store's database closed by a script (Tools > Script Editor,
#     closeDb()): the hot key, the tray menu and File > New Note say so.
# The note rows are then counted: no road may add one.
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-newnoterefused). Needs a build in build/, Xvfb, openbox,
# trayer, xdotool, ImageMagick's import and sqlite3.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-newnoterefused}"
rm -f "$out"/*.png "$out/log.txt"
drive_installed_copy "$build"
printf 'treeview.showNoteNum=true\n' >> "$ini"
cat > "$work/steps.sh" <<STEPS
. "$common"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 & tray=\$!
sleep 2
drive_installed_begin "$work" "$out"
log() { echo "\$*" >> "$out/log.txt"; }
# Pictured; a box, if one came, is logged and closed.
told() {
  sleep 1.5
  shot "\$1" 0
  if [ -n "\$(xdotool search --onlyvisible --name '^New Note\$' | head -1)" ]; then
    log "\$1: a box"; xdotool key Return; sleep 1
  else
    log "\$1: no box"
  fi
}
trayNew() {
  xdotool mousemove --sync 1268 1010; sleep 0.5
  xdotool click 3; sleep 1
  xdotool key Down Return
}
click 88 250; sleep 1.5
shot 00-trash
click 249 24; sleep 1; click 308 250
told 01-file-new-note
click 680 20; sleep 1; click 725 154
told 02-create-new-note
click 200 20 3; sleep 1; click 272 28
told 03-title-row-new-note
click 88 250; sleep 0.5; xdotool key ctrl+n
told 04-ctrl-n-in-tree
xdotool key super+n
told 05-hot-key
trayNew
told 06-tray-new-note
# Typed into the search box just before and after the hot key.
click 584 83; sleep 0.5
xdotool type --delay 20 "ab"; xdotool key super+n; xdotool type --delay 20 "cd"
told 07-hot-key-typing
shot 08-search-box-after 1
xdotool key ctrl+q; sleep 1.5
xdotool key super+n
told 08b-hidden-hot-key
xdotool mousemove --sync 1268 1010; sleep 0.5
xdotool click --repeat 2 --delay 80 1; sleep 2
drive_main_window activate
# The store's database closed by a script.
at 417 23; sleep 1.2
click 474 52; sleep 2
click 600 300; xdotool key ctrl+a
xdotool type --delay 5 "tolvarnotestore['default'].closeDb();"
click 471 98; sleep 2
shot 09-closed 0
xdotool key super+n
told 10-closed-hot-key
trayNew
told 11-closed-tray-new-note
click 249 24; sleep 1; click 308 250
told 12-closed-file-new-note
kill \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
kill \$tray 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
store="$work/home/.local/share/TolvarNote/example"
echo "note rows: $(sqlite3 "$store/index.zns" 'SELECT count(*) FROM note') (the example store has 7)" >> "$out/log.txt"
echo "note rows in the trash's id: $(sqlite3 "$store/index.zns" "SELECT count(*) FROM note WHERE categoryId LIKE 'trash%'")" >> "$out/log.txt"
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
