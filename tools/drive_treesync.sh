#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb, two copies A and B of the store "example" at once,
# each in a home of its own, bound by the profile to the account "Local
# Cloud" of tools/fake_cloud_service.py on 127.0.0.1. B's store is A's (the
# second machine takes the first one's store). B opens Recipes and makes
# Baking current; then B's Category tab is looked at after each round that
# brings A's changes: a patch (Sync All), a Refresh, a full version (A's
# Force Upload, then B's Sync All), a patch at B's start-up, and a switch to
# a snapshot and back. Every time the tree must show A's new category with
# Recipes still open and Baking current. Pictures, the program logs and a
# log (with the category rows of both copies) go to the folder given
# (default /tmp/tolvarnote-treesync). Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import, python3, sqlite3, unzip and
# openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-treesync}"
fake_example_copies

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
# A new category under the store's root row, named \$1.
addcategory() { click 172 175; xdotool key alt+c; sleep 1.5; xdotool type --delay 40 "\$1"; xdotool key Return; sleep 1; }
# The category rows of copy \$1: parent name / name.
rows() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  root=\$(sqlite3 "\$db" "select value from setting where key='root_id'")
  log "\$1 store_ver \$(sqlite3 "\$db" "select value from setting where key='store_ver'"), categories: \$(sqlite3 "\$db" "select case when c.parentUid = '\$root' then 'root' else ifnull(p.name, 'NO PARENT') end || '/' || c.name from category c left join category p on p.uid = c.parentUid order by 1" | tr '\n' ';')"
}
# The text of note \$2 in copy \$1's archive.
body() {
  db="$work/\$1/.local/share/TolvarNote/example"
  uid=\$(sqlite3 "\$db/index.zns" "select uid from note where title = '\$2'")
  unzip -p "\$db/notes/\$uid.znf" index.htm 2>/dev/null | sed 's/<[^>]*>//g' | tr -s ' \n' ' ' | cut -c1-120
}

start A
shot a1-started 0
start B
shot b1-started 0
# B opens Recipes and makes Baking current.
on B
click 100 225
click 190 250
shot b2-baking-current 0
rows A; rows B

# A's patch, brought by B's Sync All.
on A
addcategory "From A"
syncall
shot a2-published 0
on B
syncall
shot b3-after-patch 0
rows B
# Refresh.
xdotool key F5; sleep 1.5
shot b4-after-refresh 0

# A's full version: A takes what B published, then Force Upload.
on A
syncall
# The Sync All tip took the focus away with it: the window is raised again.
on A
addcategory "Full from A"
click 418 94 1.2
click 470 245 8
shot a3-full-published 0
on B
syncall 10
shot b5-after-full 0
rows B
grep -E "load db file succ|patchHistory :|full version" "$out/app-B.log" | sed 's/^/  B: /' >> "$out/log.txt"

# B leaves; A publishes; B's start-up round brings it.
on B
xdotool key alt+F4; sleep 3
if kill -0 \$pidB 2>/dev/null; then log "B still running after Alt+F4"; kill \$pidB; fi
winB=""
on A
addcategory "While B was away"
syncall
start B
shot b6-after-startup 0
rows B

# A snapshot of B's store, a switch to it and back (File > NoteStore Snapshot).
on B
click 313 94 0.7
click 405 295 3
click 270 219 4
shot b7-snapshot-taken 0
click 630 265 0.5
click 414 219 10
shot b8-switched 0
click 556 219 10
shot b9-back 0
click 629 605 2
shot b10-closed 0
rows A; rows B
log "A Apple pie: \$(body A 'Apple pie')"
log "B Apple pie: \$(body B 'Apple pie')"
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
grep -E "Sync failed|could not be had|conflicting|WARN.*category" "$out/app-A.log" "$out/app-B.log" | head -20 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
