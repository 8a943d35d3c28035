#!/bin/sh
# Drives the installed program under openbox on a free Xvfb display, two
# copies A and B of the store "example" at once, each in a
# home of its own, bound to the account "Local Cloud" of
# tools/fake_cloud_service.py on 127.0.0.1. Both change the category Recipes
# before they sync: A renames it "Journeys" (F2) and syncs; B makes a new
# note in it (Ctrl+N), which counts its notes anew, and syncs; A syncs. Both
# trees are looked at, then again after both restarted. The category rows
# of both copies go to the log. Pictures, the program logs and the log go
# to the folder given (default /tmp/tolvarnote-rowfields). Needs a build in
# build/, Xvfb, openbox, xdotool, ImageMagick's import, python3, sqlite3,
# unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-rowfields}"
fake_example_copies

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
# The category rows of copy \$1: name, note count, style.
rows() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  log "\$1 store_ver \$(sqlite3 "\$db" "select value from setting where key='store_ver'"), journal \$(sqlite3 "\$db" "select count(*) from history"), categories: \$(sqlite3 "\$db" "select name || ' (' || ifnull(noteNum, '-') || ')' from category order by name" | tr '\n' ';')"
}

start A
start B
on A
syncall
on B
syncall
rows A; rows B
shot 01-b-before 0

# A renames Recipes and publishes.
on A
click 160 225
xdotool key F2; sleep 1
xdotool key ctrl+a; xdotool type --delay 40 "Journeys"; xdotool key Return; sleep 1
shot 02-a-renamed 0
syncall
shot 03-a-published 0
rows A

# B, not synced since, makes a note in Recipes and syncs.
on B
click 160 225
xdotool key ctrl+n; sleep 3
shot 04-b-newnote 0
xdotool type --delay 40 "Ticket"; sleep 1
xdotool key ctrl+s; sleep 1
xdotool key Escape; sleep 2
shot 05-b-noted 0
rows B
on B
syncall
shot 06-b-synced 0
rows B

# A syncs.
on A
syncall
shot 07-a-synced 0
rows A; rows B

# Both again after a restart.
quit A; quit B
start A
shot 08-a-restarted 0
start B
shot 09-b-restarted 0
rows A; rows B
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
# A free display (a fixed one may belong to another drive).
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh" || true
grep -E "Sync failed|Synced|conflicting|patchHistory :|skips" "$out/app-A.log" "$out/app-B.log" | head -30 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
