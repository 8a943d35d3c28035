#!/bin/sh
# Drives the installed program under openbox on a free Xvfb display, two
# copies A and B of the store "example" at once, each in a
# home of its own, bound to the account "Local Cloud" of
# tools/fake_cloud_service.py on 127.0.0.1. A makes the categories Letters
# (with Sent, holding the note "Letter to Ann") and Journeys (with Trips)
# and both sync; A drags Letters next to Trips, into Journeys, and syncs;
# B, not synced since, drags Journeys next to Sent, into Letters, and
# syncs; A syncs. Both trees and status boxes are
# looked at, then both again after a restart. Each copy's categories with
# their parents, and where its notes are, go to the log.
# Pictures, the program logs and the log go to the folder given (default
# /tmp/tolvarnote-categoryloop). Needs a build in build/, Xvfb, openbox,
# xdotool, ImageMagick's import, python3, sqlite3, unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-categoryloop}"
fake_example_copies

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
# A new category named \$3 under the tree's row at \$1 \$2.
addcategory() { click \$1 \$2; xdotool key alt+c; sleep 1.5; xdotool type --delay 40 "\$3"; xdotool key Return; sleep 1; }
# Drags the tree's row at \$1 \$2 onto the row at \$3 \$4.
drag() {
  xdotool mousemove \$1 \$2; sleep 0.5
  xdotool mousedown 1; sleep 0.3
  xdotool mousemove \$1 \$((\$2 + 8)); sleep 0.3
  xdotool mousemove \$1 \$((\$2 + 20)); sleep 0.3
  xdotool mousemove \$3 \$4; sleep 0.5
  xdotool mousemove \$3 \$((\$4 + 1)); sleep 0.5
  xdotool mouseup 1; sleep 1.5
}
# Copy \$1's categories with their parents, and where its notes are.
rows() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  root=\$(sqlite3 "\$db" "select value from setting where key='root_id'")
  log "\$1 store_ver \$(sqlite3 "\$db" "select value from setting where key='store_ver'"), categories: \$(sqlite3 "\$db" "select case when c.parentUid = '\$root' then 'root' else ifnull(p.name, 'NO PARENT') end || '/' || c.name from category c left join category p on p.uid = c.parentUid order by 1" | tr '\n' ';')"
  log "\$1 reaching no root: \$(sqlite3 "\$db" "with recursive up(uid, parent, n) as (select uid, parentUid, 0 from category union all select up.uid, c.parentUid, n + 1 from up join category c on c.uid = up.parent where n < 50) select name from category where uid not in (select uid from up where parent = '\$root') order by 1" | tr '\n' ';')"
  log "\$1 notes: \$(sqlite3 "\$db" "select ifnull(n.title, 'untitled ' || substr(n.uid, 1, 6)) || ' in ' || case when n.categoryId = '\$root' then 'root' else ifnull(c.name, 'NO CATEGORY') end from note n left join category c on c.uid = n.categoryId where n.noteflag != 1 order by 1" | tr '\n' ';')"
}

start A
start B
on A
addcategory 172 175 "Journeys"
addcategory 172 175 "Letters"
shot 01-a-two 0
addcategory 190 200 "Sent"
addcategory 190 250 "Trips"
click 170 225
xdotool key ctrl+n; sleep 3
xdotool type --delay 40 "Letter to Ann"; sleep 1
xdotool key ctrl+s; sleep 1
xdotool key Escape; sleep 2
shot 02-a-made 0
syncall
on B
syncall
shot 04-b-synced 0
rows A; rows B
[ -z "\$STOP_EARLY" ] || { kill \$pidA \$pidB; kill \$wm; exit 0; }

# A drags Letters into Journeys, next to Trips, and publishes.
on A
drag 190 200 170 275
shot 05-a-moved 0
syncall
shot 06-a-published 0
box 06-a-published
rows A

# B, not synced since, drags Journeys into Letters, next to Sent, and syncs.
on B
click 100 200
drag 190 250 170 225
shot 07-b-moved 0
rows B
syncall
shot 08-b-synced 0
box 08-b-synced
# The status's whole text in its tip; then the tree opened down to Sent.
xdotool mousemove 1100 805; sleep 2.5
shot 08-b-status-tip 0
click 100 200
click 120 225
click 190 250 2
shot 08-b-opened 0
rows B

# A syncs.
on A
syncall
shot 09-a-synced 0
box 09-a-synced
rows A; rows B

# Both again after a restart, and one more round each.
quit A; quit B
start A
on A
syncall
shot 10-a-restarted 0
box 10-a-restarted
start B
on B
syncall
shot 11-b-restarted 0
box 11-b-restarted
rows A; rows B
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
# A free display (a fixed one may belong to another drive).
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh" || true
grep -E "Sync failed|Synced|moved to|patchHistory :|skips|loop" "$out/app-A.log" "$out/app-B.log" | head -30 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
