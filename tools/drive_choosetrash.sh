#!/bin/sh
# Drives the program of build/app under openbox on Xvfb through the example
# store: Choose category > Ideas on a note lying in the Trash, from each
# road in turn, the Trash shown in the list:
#  1. the grid's menu (a right click on the note's card);
#  2. the editor menu of its tab (Ctrl+Return, a right click in the text);
#  3. the category button of its own window (Alt+Return).
# Each time the note leaves the Trash, and the list and the status bar's
# count of it follow. Then File > New NoteStore makes a store named
# "Daybook": the tree shows it by that name. Pictures and a log (the rows of
# the three notes and the new store's settings) go to the folder given
# (default /tmp/tolvarnote-choosetrash). Needs a build in build/, xvfb-run,
# openbox, xdotool, sqlite3 and ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out_clean "${1:-/tmp/tolvarnote-choosetrash}"
drive_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
cd "$work/app"
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at "\$1" "\$2"; xdotool click "\${3:-1}"; }
log() { echo "\$*" >> "$out/log.txt"; }
drive_openbox
drive_start "$work/app.log" 10 3 1
drive_main_window activate
log "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}"
db="$work/app/example/index.zns"
row() { log "\$1: \$(sqlite3 "\$db" "SELECT n.title, n.noteflag, c.name FROM note n LEFT JOIN category c ON n.categoryId = c.uid WHERE n.title LIKE '\$2%'")"; }
# Rows of the tree: Getting Started 129, Travel 179, Ideas 204, Trash 254;
# the first card at 400,150; the Note ListView tab at 420,57. The menus
# of the roads list the categories in their own orders (the grid's by the
# tree, a tab's and a window's most used first): the log names where each
# note went.
# The first note of a category goes to the Trash, which is then shown.
toTrash() {
  click 88 "\$1"; sleep 1.5
  click 400 150; sleep 0.5; xdotool key Delete; sleep 1.5
  click 88 254; sleep 1.5
}

# 1. The grid's menu: Choose category, its last entry (Ideas).
toTrash 179
shot 01-trash-grid
click 400 150 3; sleep 1; xdotool key Down Down Down Down Right; sleep 0.8
shot 02-grid-choose-menu 0
xdotool key Up Return
shot 03-grid-chosen 1.5
row grid "Mountain lake"

# 2. Its tab: the editor's menu, Choose category, Ideas.
toTrash 179
click 400 150; sleep 0.5; xdotool key ctrl+Return; sleep 2
click 500 350 3; sleep 1; xdotool key Down Down Down Right; sleep 0.8
shot 04-tab-choose-menu 0
xdotool key Return
shot 05-tab-chosen 1.5
row tab "Packing"
click 420 57
shot 06-tab-list 1.5

# 3. Its window: the category button, Ideas.
toTrash 129
click 400 150; sleep 0.5; xdotool key alt+Return; sleep 2.5
eval "\$(xdotool getwindowgeometry --shell "\$(xdotool getactivewindow)" | sed 's/^/W/')"
log "note window: \$WX,\$WY \${WWIDTH}x\${WHEIGHT}"
xdotool mousemove --sync \$((WX + WWIDTH - 120)) \$((WY + 16)); sleep 0.3; xdotool click 1; sleep 1
xdotool key Down
shot 07-window-choose-menu 0
xdotool key Return
shot 08-window-chosen 1.5
xdotool key ctrl+w; sleep 1
drive_main_window activate
shot 09-window-list 1
row window "Welcome"

# 4. File > New NoteStore, named Daybook.
at 248 23; sleep 1.5
click 326 100; sleep 3
shot 10-wizard 0
click 560 371; xdotool type --delay 30 "Daybook"
shot 11-wizard-named 1
xdotool key alt+n; sleep 1; xdotool key alt+f
shot 12-daybook 3
day=\$(find "$work" -path '*Daybook/index.zns' | head -1)
log "Daybook: \$(sqlite3 "\$day" "SELECT value FROM setting WHERE key = 'root_name'"), default category is the root: \$(sqlite3 "\$day" "SELECT (SELECT value FROM setting WHERE key = 'default_category_id') = (SELECT value FROM setting WHERE key = 'root_id')")"
drive_stop
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
