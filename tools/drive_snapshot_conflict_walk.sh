# A walk of drive_snapshot.sh (WALK=tools/drive_snapshot_conflict_walk.sh):
# Back to Last with a note another copy changed meanwhile. B types into
# Tomato soup, saves and syncs; A, which has not synced since, types into
# the same note and saves, then goes to the older snapshot and Back to
# Last.
# Positions as in drive_snapshot_walk.sh.
. "$tools/drive_snapshot_helpers.sh"

two_snapshots

# B types into Tomato soup, saves and syncs.
start B
opennote soup
typeline "Typed on B"
xdotool key ctrl+s
sleep 1
syncall 10
shot c1-b-synced 0
stop
log "B Tomato soup: $(body B 'Tomato soup')"

# A starts while its cloud folder cannot be reached (its start-up round
# fails and takes nothing), then types into the same note and saves: its
# change is made on the version before B's.
cloud="$files/apps/托瓦笔记/example"
mv "$cloud" "$cloud.away"
start A
mv "$cloud.away" "$cloud"
shot c2-a-started 0
opennote soup
typeline "Typed on A"
xdotool key ctrl+s
sleep 1
marks A "with its change unsent"
switch_older
shot c2-switched 0
marks A "on the snapshot"
back_to_last
shot c3-back 0
closedialog
shot c4-closed 0
marks A "after Back to Last"
log "A Tomato soup: $(body A 'Tomato soup')"
log "A notes: $(sqlite3 "$work/A/.local/share/TolvarNote/example/index.zns" "select title from note where title like '%Tomato%'" | tr '\n' ';')"
syncall 10
shot c5-synced 0
marks A "after its sync"
stop
grep -E "shows a snapshot|unsent changes kept|kept over|changed here and in the full version|conflicting|Sync failed|could not be had|file note found" "$out/app-A.log" | head -30 >> "$out/log.txt"

start B
shot c6-b-started 0
marks B "after its start"
log "B Tomato soup: $(body B 'Tomato soup')"
log "B notes: $(sqlite3 "$work/B/.local/share/TolvarNote/example/index.zns" "select title from note where title like '%Tomato%'" | tr '\n' ';')"
stop
grep -E "Sync failed|could not be had|conflicting" "$out/app-B.log" | head -10 >> "$out/log.txt"
