#!/bin/sh
# Drives the installed program under openbox on Xvfb (display :33, or
# DISPLAY_NUM) through the example store:
#  1. the note list follows the tree: Travel chosen, a tag's notes from the
#     Tag tab, back to the Category tab (the list shows Travel again), then
#     Alt+C under Ideas and a name typed (the list shows the new, empty
#     sub-category and the status bar names it);
#  2. a note restored from the trash whose category is gone: the note of
#     Ideas deleted, Ideas' sub-category and Ideas deleted with the Delete
#     key, Restore Note in the trash (the note shows in the store's root),
#     and again with the first entry of Choose category in the trash;
#  3. Stop in the import dialog 0.3 s into a folder of 5,000 files listed as
#     one source (Remain Folder Structure on): the dialog says how many came
#     in, and Travel holds that many more notes.
# Pictures and a log (with the rows of the restored note and the counts) go
# to the folder given (default /tmp/tolvarnote-listfollows). Needs a build
# in build/, Xvfb, openbox, xdotool, sqlite3 and ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-listfollows}"
rm -f "$out"/*.png "$out/log.txt"
drive_xvfb 33
drive_installed_copy "$build"
src="$work/sources"
mkdir -p "$src"
i=0
while [ $i -lt 5000 ]; do echo "imported text $i" > "$src/note$i.txt"; i=$((i + 1)); done
export DISPLAY="$display"
(
  drive_installed_begin "$work" "$out"
  log() { echo "$*" >> "$out/log.txt"; }
  db=$(find "$work" -name index.zns | head -1)
  log "store $db"
  # Rows of the tree: Example Notes 104, Getting Started 129, Recipes 154,
  # Travel 179, Ideas 204, My Favorite 229, Trash 254; tabs at 72/166, 57.
  click 90 179; shot 01-travel 1.5
  click 166 57; sleep 1; click 90 156; shot 02-tag-todo 1.5
  click 72 57; shot 03-back-to-categories 1.5
  click 90 204; sleep 1; xdotool key alt+c; shot 04-child-added 1.5
  xdotool type --delay 30 "Sub"; xdotool key Return; shot 05-child-named 2
  # The sub-category, the note of Ideas, then Ideas itself go.
  click 90 229; sleep 1; xdotool key Delete; sleep 1
  click 90 204; sleep 1.5; click 400 150; sleep 0.5; xdotool key Delete; sleep 1.5
  click 90 204; sleep 1; xdotool key Delete; shot 06-ideas-deleted 1.5
  click 90 229; shot 07-trash 1.5
  click 400 150 3; sleep 1; xdotool key Down Return; shot 08-restored 1.5
  click 90 104; shot 09-root-lists-it 1.5
  log "restored: $(sqlite3 "$db" "SELECT n.noteflag, n.categoryId = (SELECT value FROM setting WHERE key='root_id') FROM note n WHERE n.title LIKE 'Garden%'")"
  # Into the trash again, and out by the first entry of Choose category.
  click 400 150; sleep 0.5; xdotool key Delete; sleep 1.5
  click 90 229; sleep 1.5
  click 400 150 3; sleep 1; xdotool key Down Down Down Down Right; shot 10-choose-category 1
  xdotool key Return; shot 11-moved 1.5
  log "chosen: $(sqlite3 "$db" "SELECT n.noteflag, c.name FROM note n LEFT JOIN category c ON n.categoryId = c.uid WHERE n.title LIKE 'Garden%'")"
  # The folder import stopped 0.3 s in.
  click 90 179; sleep 1
  before=$(sqlite3 "$db" "SELECT count(*) FROM note n JOIN category c ON n.categoryId = c.uid WHERE c.name = 'Travel'")
  at 248 23; sleep 1.5
  click 353 273; sleep 3
  imp=$(xdotool search --sync --onlyvisible --name '^Import From Filesystem$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$imp" | sed 's/^/I/')"
  xdotool mousemove --sync $((IX + 291)) $((IY + 21)); sleep 0.3; xdotool click 1; sleep 3
  xdotool key ctrl+a; xdotool type --delay 20 "$src"; sleep 0.5; xdotool key Return; sleep 3
  xdotool mousemove --sync $((IX + 463)) $((IY + 82)); sleep 0.3; xdotool click 1
  sleep 0.3
  xdotool mousemove --sync $((IX + 553)) $((IY + 82)); xdotool click 1
  shot 12-import-stopped 6
  log "Travel held $before notes, now $(sqlite3 "$db" "SELECT count(*) FROM note n JOIN category c ON n.categoryId = c.uid WHERE c.name = 'Travel'")"
  drive_stop
)
echo "log of the program: $work/app.log"
cat "$out/log.txt"
