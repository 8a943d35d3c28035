#!/bin/sh
# Drives the installed program under openbox on a free Xvfb display, two
# copies A and B of the store "example" at once, each in a
# home of its own, bound to the account "Local Cloud" of
# tools/fake_cloud_service.py on 127.0.0.1. A makes the category Drafts and
# both sync; A deletes it (Delete) and syncs; B, not synced since, makes the
# note "Ticket typed on B" in Drafts (Ctrl+N) and syncs; A syncs. Both trees
# and status boxes are looked at, then both again after a restart. Where
# each copy's notes are (category name or NO CATEGORY) goes to the log.
# Pictures, the program logs and the log go to the folder given (default
# /tmp/tolvarnote-categorydelete). Needs a build in build/, Xvfb, openbox,
# xdotool, ImageMagick's import, python3, sqlite3, unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-categorydelete}"
fake_example_copies

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
# A new category under the store's root row, named \$1.
addcategory() { click 172 175; xdotool key alt+c; sleep 1.5; xdotool type --delay 40 "\$1"; xdotool key Return; sleep 1; }
# Copy \$1's categories and where its notes are.
rows() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  root=\$(sqlite3 "\$db" "select value from setting where key='root_id'")
  log "\$1 store_ver \$(sqlite3 "\$db" "select value from setting where key='store_ver'"), categories: \$(sqlite3 "\$db" "select case when c.parentUid = '\$root' then 'root' else ifnull(p.name, 'NO PARENT') end || '/' || c.name from category c left join category p on p.uid = c.parentUid order by 1" | tr '\n' ';')"
  log "\$1 notes: \$(sqlite3 "\$db" "select ifnull(n.title, 'untitled ' || substr(n.uid, 1, 6)) || ' in ' || case when n.categoryId = '\$root' then 'root' else ifnull(c.name, 'NO CATEGORY') end from note n left join category c on c.uid = n.categoryId where n.noteflag != 1 order by 1" | tr '\n' ';')"
}

start A
start B
on A
addcategory "Drafts"
shot 01-a-drafts 0
syncall
on B
syncall
shot 02-b-drafts 0
box 02-b-drafts
rows A; rows B

# A deletes the empty Drafts and publishes.
on A
click \${DRAFTS_X:-190} \${DRAFTS_Y:-200}
shot 03-a-drafts-current 0
xdotool key Delete; sleep 1
shot 04-a-deleted 0
syncall
shot 05-a-published 0
box 05-a-published
rows A

# B, not synced since, makes a note in Drafts and syncs.
on B
click \${DRAFTS_X:-190} \${DRAFTS_Y:-200}
xdotool key ctrl+n; sleep 3
xdotool type --delay 40 "Ticket typed on B"; sleep 1
xdotool key ctrl+s; sleep 1
xdotool key Escape; sleep 2
shot 06-b-noted 0
rows B
on B
syncall
shot 07-b-synced 0
box 07-b-synced
rows B

# A syncs.
on A
syncall
shot 08-a-synced 0
box 08-a-synced
rows A; rows B

# Both again after a restart, and one more round each.
quit A; quit B
start A
on A
syncall
shot 09-a-restarted 0
box 09-a-restarted
start B
on B
syncall
shot 10-b-restarted 0
box 10-b-restarted
rows A; rows B
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
# A free display (a fixed one may belong to another drive).
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh" || true
grep -E "Sync failed|Synced|moved to|patchHistory :|skips" "$out/app-A.log" "$out/app-B.log" | head -30 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
