# A walk of drive_snapshot.sh (WALK=tools/drive_snapshot_kill_walk.sh): a
# kill in the round that brings a copy back from a snapshot, after the
# database was replaced and before the note archives came down. A types
# into Apple pie and goes to the older snapshot; B types into Tomato soup
# and syncs; A's next start-up round ends at that step (the seam
# TOLVARNOTE_STOP_AT ends the program there as a kill would). A is started
# again and syncs, then B: both hold both texts, no conflicting copy.
# Positions as in drive_snapshot_walk.sh.
. "$tools/drive_snapshot_helpers.sh"

two_snapshots

start A
opennote apple
typeline "Typed on A before the switch"
xdotool key ctrl+s
sleep 1
switch_older
closedialog
marks A "on the snapshot"
stop

start B
opennote soup
typeline "Typed on B"
xdotool key ctrl+s
sleep 1
syncall 10
shot k1-b-synced 0
stop
log "B Tomato soup: $(body B 'Tomato soup')"

export TOLVARNOTE_STOP_AT=full-archives-asked
start A
wait $pid 2>/dev/null && code=0 || code=$?
unset TOLVARNOTE_STOP_AT
log "A ended by itself in its start-up round with code $code (86: at the step)"
marks A "after the kill"
log "A awaited archives: $(cat "$work/A/.local/share/TolvarNote/example/logs/awaited-archives" 2>/dev/null | wc -l)"

start A
shot k2-restarted 0
syncall 10
shot k3-synced 0
marks A "after its sync"
log "A Apple pie: $(body A 'Apple pie')"
log "A Tomato soup: $(body A 'Tomato soup')"
stop
grep -E "Sync failed|row awaits|awaited|could not be had|takes the archive in place" "$out/app-A.log" | head -20 >> "$out/log.txt"

start B
syncall 10
shot k4-b-synced 0
marks B "after its sync"
log "B Apple pie: $(body B 'Apple pie')"
log "B Tomato soup: $(body B 'Tomato soup')"
stop
