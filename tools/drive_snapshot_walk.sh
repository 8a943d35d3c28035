# The walk of drive_snapshot.sh, sourced by its steps script. Positions are
# measured on a 1280x900 screen, where openbox places the windows at the
# same spot each run.
. "$tools/drive_snapshot_helpers.sh"

# A: two snapshots, Apple pie edited and synced between them.
start A
snapdialog
dialog_click 270 219 4
shot a1-first-snapshot 0
closedialog
opennote apple
typeline "Edited between the snapshots"
xdotool key ctrl+s
sleep 1
syncall
snapdialog
dialog_click 270 219 4
shot a2-second-snapshot 0
closedialog
stop
log "A Apple pie: $(body A 'Apple pie')"

# B takes the newest version.
start B
shot b1-synced 0
stop
log "B Apple pie after its start: $(body B 'Apple pie')"

# A: typed text in a tab on another note, then the older snapshot and back.
start A gdb
if [ "${WALK_TAB:-1}" = 1 ]; then
  opennote soup
  typeline "Typed in the tab before the switch"
fi
shot a3-typed 0
# WALK_LEFT=tag: the tag tree shows, opened all the way, through the switch.
if [ "${WALK_LEFT:-}" = tag ]; then
  xdotool mousemove 225 127 click 1; sleep 1
  xdotool mousemove 150 175 click 1; xdotool key asterisk; sleep 0.5
  shot a3-tag-tree 0
fi
snapdialog
dialog_click 630 285 0.5
shot a4-older-chosen 0
dialog_click 414 219 3
shot a5-switched-told 0
sleep 7
shot a5-switched 0
alive "after the switch"
log "A Apple pie on the snapshot: $(body A 'Apple pie')"
log "A Tomato soup on the snapshot: $(body A 'Tomato soup')"
journal A
if [ "${WALK_BACK:-1}" = 1 ]; then
  dialog_click 556 219 3
  shot a6-back-told 0
  sleep 7
  shot a6-back 0
  alive "after Back to Last"
fi
closedialog
shot a7-closed 1
alive "after Close"
log "A Apple pie back: $(body A 'Apple pie')"
log "A Tomato soup back: $(body A 'Tomato soup')"
journal A
syncall 10
shot a8-synced 0
journal A
stop
grep -E "unsent changes kept|kept over|conflicting|Sync failed|could not be had" "$out/app-A.log" | head -20 >> "$out/log.txt"

start B
syncall 10
shot b2-synced 0
log "B Apple pie: $(body B 'Apple pie')"
log "B Tomato soup: $(body B 'Tomato soup')"
journal B
stop
grep -E "Sync failed|could not be had|conflicting" "$out/app-B.log" | head -10 >> "$out/log.txt"
