#!/bin/sh
# Drives the installed program under openbox on Xvfb, two copies A and B of
# the store "example" over tools/fake_cloud_service.py on 127.0.0.1, while A
# shows lists that are no category's:
# 1. A browses the notes of the tag Travel ("Packing list", "Mountain lake
#    weekend"), puts both into the object pool, and opens "Welcome to
#    TolvarNote" in a tab, in front, a line typed in it.
# 2. B renames "Packing list" to "Packing list for Oslo", gives it a colour,
#    moves "Mountain lake weekend" to the trash, and syncs.
# 3. A clicks Sync All and types on in its tab: the tab stays in front with
#    the keyboard; behind it the tag list shows "Packing list for Oslo" in
#    its colour and no longer the trashed note; the pool keeps both notes.
# 4. A opens "Packing list for Oslo" from the tag list in its grid cell
#    (Return), a tab (Ctrl+Return) and a window of its own (Alt+Return).
# 5. A runs Network > Force Download: the pool keeps both notes through the
#    swap of the database.
# 6. A opens "Packing list for Oslo" in its cell of the tag list, types, runs
#    Force Download and types on: the note, which the tree's category does
#    not hold, opens again in a tab with every word.
# Pictures, the program logs and the log go to the folder given (default
# /tmp/tolvarnote-viewsfollow). Needs a build in build/, Xvfb, openbox,
# xdotool, ImageMagick's import, python3, sqlite3 and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-viewsfollow}"
fake_example_copies
fake_copies_steps

# B's change, made as B's store journals it: its next sync publishes it.
dbB="$work/B/.local/share/TolvarNote/example/index.zns"
sqlite3 "$dbB" "UPDATE note SET title = 'Packing list for Oslo',
  style = '{\"znote_preview_style\":\"background-color :#ffcc00\"}' WHERE title = 'Packing list';
  UPDATE note SET noteflag = 1 WHERE title = 'Mountain lake weekend';"

cat >> "$work/steps.sh" <<STEPS
# Copy \$1's notes, with their flags.
rows() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  log "\$1 notes: \$(sqlite3 "\$db" "select title || ':' || noteflag from note order by 1" | tr '\n' ';')"
}
# The Tag tab of the left panel, then the tag Travel.
tagtravel() { click 225 127 2; click 150 250 2; }

start A
start B
on A
# 1. Welcome in a tab with a line; the notes of the tag Travel in the list,
#    both put into the pool (Ctrl+S on each card); the tab in front again.
welcome
xdotool key ctrl+Return; sleep 3
xdotool key ctrl+End; xdotool type --delay 30 " typedbefore"
tagtravel
click 510 300 1.5
xdotool key ctrl+s; sleep 1
click 820 300 1.5
xdotool key ctrl+s; sleep 1
shot 02-a-tag-list-pooled 1
click 580 127 2
xdotool type --delay 30 " typedinfront"
shot 03-a-tab-in-front 1
rows A
# 2. B publishes its change.
on B
syncall
rows B
# 3. A's round, typing on in the tab.
on A
syncall 0
xdotool type --delay 30 " typedduring"
sleep 8
xdotool type --delay 30 " typedafter"
shot 04-a-tab-after-round 1
box 04-a-tab-after-round
rows A
# The list behind it.
click 430 127 2
shot 05-a-tag-list-after-round 1
# 4. Packing list for Oslo opened from the list: its cell, a tab, a window.
click 510 300 1.5
xdotool key Return; sleep 3
shot 06-a-cell 1
xdotool key ctrl+Return; sleep 3
shot 07-a-tab 1
click 430 127 2
click 510 300 1.5
xdotool key alt+Return; sleep 3
shot 08-a-window 1
xdotool key ctrl+w; sleep 1
# 5. Network > Force Download: the pool keeps its notes through the swap.
click 418 94 1
shot 09-a-network-menu 0
click 480 270 2
shot 10-a-force-asked 0
xdotool key Return; sleep 12
shot 11-a-after-force-download 2
rows A
# 6. Packing list for Oslo in its cell of the tag list, a word typed, then
#    Network > Force Download and words typed during it and after: the
#    tree's category (Getting Started) does not hold the note, so it opens
#    again in a tab, with every word.
click 430 127 2
tagtravel
click 510 300 1.5
xdotool key Return; sleep 3
xdotool key ctrl+End; xdotool type --delay 30 " cellfirst"
shot 12-a-cell-typed 0
click 418 94 1
click 480 270 0.3
xdotool type --delay 30 " cellduring"
sleep 12
xdotool type --delay 30 " cellafter"
shot 13-a-after-cell-force-download 1
xdotool key ctrl+s; sleep 1
log "A's Packing list for Oslo: \$(sqlite3 "$work/A/.local/share/TolvarNote/example/index.zns" "select content from note where title like 'Packing list%'" | tr '\n' ' ')"
STEPS
free=""
for n in $(seq 61 99); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { free=":$n"; break; }
done
fake_copies_run "${DISPLAY_NO:-$free}" 1280x900
