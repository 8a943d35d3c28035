# A walk of drive_snapshot.sh (WALK=tools/drive_snapshot_roads_walk.sh):
# the snapshot left by roads other than Back to Last, and Back to Last with
# a note another copy changed meanwhile. Positions as in
# drive_snapshot_walk.sh.
. "$tools/drive_snapshot_helpers.sh"

# The marks a switch leaves while the snapshot shows, and the notes that
# are conflicting copies.
marks() {
  logs="$work/$1/.local/share/TolvarNote/example/logs"
  db="$work/$1/.local/share/TolvarNote/example/index.zns"
  left=""
  for mark in before-snapshot.journal showing-snapshot; do
    [ -e "$logs/$mark" ] && left="$left $mark"
  done
  log "$1 $2: marks:${left:- none}; conflicting copies: $(sqlite3 "$db" "select count(*) from note where title like '%conflicting copy%'"); journal rows: $(sqlite3 "$db" "select count(*) from history")"
}
# Switches to the older of the two snapshots (the second row).
switch_older() {
  snapdialog
  dialog_click 630 285 0.5
  dialog_click 414 219 3
  sleep 6
}
back_to_last() {
  dialog_click 556 219 3
  sleep 6
}

# A: two snapshots, Apple pie edited and synced between them.
start A
snapdialog
dialog_click 270 219 4
closedialog
opennote apple
typeline "Edited between the snapshots"
xdotool key ctrl+s
sleep 1
syncall
snapdialog
dialog_click 270 219 4
closedialog
stop

start B
stop

# Road 1: typed into Apple pie, the older snapshot, then the sync button
# instead of Back to Last.
start A
opennote apple
typeline "Typed before the first switch"
switch_older
shot r1-switched 0
closedialog
marks A "on the snapshot"
syncall 12
shot r1-round 0
marks A "after the round"
log "A Apple pie after the round: $(body A 'Apple pie')"
# Then the next switch and Back to Last.
opennote apple
typeline "Typed before the next switch"
switch_older
back_to_last
shot r1-back 0
closedialog
marks A "after Switch and Back"
log "A Apple pie back: $(body A 'Apple pie')"

# Road 2: a kill while the snapshot shows, then the start-up round.
opennote apple
typeline "Typed before the kill"
switch_older
closedialog
marks A "on the snapshot"
kill -9 $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
start A
shot r2-restarted 0
marks A "after the restart"
log "A Apple pie after the restart: $(body A 'Apple pie')"
switch_older
back_to_last
shot r2-back 0
closedialog
marks A "after Switch and Back"
syncall 10
shot r2-synced 0
stop

# Road 3: B changes Tomato soup and syncs; A, with its own change of it,
# goes to the snapshot and Back to Last.
start B
opennote soup
typeline "Typed on B"
xdotool key ctrl+s
sleep 1
syncall 10
stop
log "B Tomato soup: $(body B 'Tomato soup')"

start A
opennote soup
typeline "Typed on A"
switch_older
back_to_last
shot r3-back 0
closedialog
shot r3-closed 0
marks A "after Back with B's change"
log "A Tomato soup: $(body A 'Tomato soup')"
log "A notes: $(sqlite3 "$work/A/.local/share/TolvarNote/example/index.zns" "select title from note where title like '%Tomato%'" | tr '\n' ';')"
syncall 10
shot r3-synced 0
stop
grep -E "shows a snapshot|unsent changes kept|kept over|changed here and in the full version|conflicting|Sync failed|could not be had|file note found" "$out/app-A.log" | head -30 >> "$out/log.txt"

start B
shot b-synced 0
marks B "after its start"
log "B Tomato soup: $(body B 'Tomato soup')"
log "B notes: $(sqlite3 "$work/B/.local/share/TolvarNote/example/index.zns" "select title from note where title like '%Tomato%'" | tr '\n' ';')"
stop
grep -E "Sync failed|could not be had|conflicting" "$out/app-B.log" | head -10 >> "$out/log.txt"
