# A walk of drive_snapshot.sh (WALK=tools/drive_snapshot_roads_walk.sh):
# the snapshot left by roads other than Back to Last: the sync button, and
# a kill while it shows. Positions as in drive_snapshot_walk.sh.
. "$tools/drive_snapshot_helpers.sh"

two_snapshots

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
