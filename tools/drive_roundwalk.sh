#!/bin/sh
# One connected walk of two copies A and B of the store "example" through
# the installed program (cmake --install into a temporary prefix) under
# openbox on Xvfb (display :DISPLAY_NUM, :40 by default), each in a home of
# its own, signed in and bound by the profile to the account "Local Cloud"
# of tools/fake_cloud_service.py on 127.0.0.1:
#  1. both start and sync;
#  2. A types into Apple pie, B into Tomato soup, each syncs (A twice);
#  3. A renames Recipes "Journeys" while B adds a note "Ticket" in it, then
#     A, B, A sync: both keep both changes;
#  4. A attaches its report.txt to Welcome, B another report.txt to Packing
#     list; A, B, A, B sync: each note opens its own bytes on both copies;
#  5. A types into Apple pie and syncs; B, behind, types into it too and
#     chooses Network > Force Upload: the question, Return (its default,
#     Take Them First); then A syncs: both lines on both copies;
#  6. A takes two snapshots, switches to the older one and back, syncs;
#  7. on A the note of Ideas is deleted, then Ideas, and Restore Note in the
#     Trash brings it back into a category that exists;
#  8. on A, Travel's first note in the grid's editor, Sync All, a click in
#     the editor, a line and Ctrl+S: the line is in the archive at once;
#  9. rounds on both, then both closed and started again: the status box,
#     the notes and categories of both databases (equal) and every line.
# The tree's chosen category and the note list are pictured after each
# round. GDB=A or GDB=B runs that copy under gdb (a crash's stack in its
# log); UNTIL=5 ends the walk after step 5. Pictures, the program logs and a log go to the folder given
# (default /tmp/tolvarnote-roundwalk). Needs a build in build/, Xvfb,
# openbox, xdotool, ImageMagick's import and convert, python3, sqlite3,
# unzip, md5sum and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out "${1:-/tmp/tolvarnote-roundwalk}"
rm -f "$out/log.txt" "$out"/*.png "$out"/app-*.log
fake_example_binding
fake_service_start false "$files" "$profile"
fake_two_copies
mkdir -p "$work/files/A" "$work/files/B"
printf 'the report of copy A\n' > "$work/files/A/report.txt"
printf 'the report of copy B\n' > "$work/files/B/report.txt"

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
work="$work" out="$out"
drive_openbox
. "$tools/drive_copies_steps.sh"
. "$tools/drive_snapshot_helpers.sh"
# GDB=B (or A): that copy runs under gdb, a crash's stack in its log.
if [ -n "$GDB" ]; then
  start() {
    if [ "\$1" = "$GDB" ]; then
      HOME="$work/\$1" XDG_RUNTIME_DIR="$work/\$1/xdg" gdb -q -batch -ex run -ex bt --args "$work/prefix/bin/tolvarnote" >>"$out/app-\$1.log" 2>&1 &
    else
      HOME="$work/\$1" XDG_RUNTIME_DIR="$work/\$1/xdg" "$work/prefix/bin/tolvarnote" >>"$out/app-\$1.log" 2>&1 &
    fi
    p=\$!
    w=""
    for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25; do
      sleep 1
      w=\$(xdotool search --onlyvisible --name '^TolvarNote\$' 2>/dev/null | grep -vx "\${winA:-none}" | grep -vx "\${winB:-none}" | head -1)
      [ -z "\$w" ] || break
    done
    if [ "\$1" = A ]; then pidA=\$p; winA=\$w; else pidB=\$p; winB=\$w; fi
    log "\$1: process \$p, window \$w"
    sleep 12
  }
fi
# Copy \$1 still running (under gdb, gdb's child).
alive() {
  if [ "\$1" = A ]; then p=\$pidA; else p=\$pidB; fi
  if [ -n "\$(pgrep -P \$p)" ] || { [ "\$1" != "$GDB" ] && kill -0 \$p 2>/dev/null; }; then log "  \$1 \$2: running"; else log "  \$1 \$2: THE PROGRAM IS GONE"; fi
}
store() { echo "$work/\$1/.local/share/TolvarNote/example"; }
box() { convert "$out/\$1.png" -crop 330x34+880+788 +repage -scale 200% "$out/\$1-status.png"; }
# Tree rows (1280x900, the window where openbox puts it).
row() {
  case \$1 in
    root) y=174;; started) y=199;; recipes) y=224;; travel) y=249;; ideas) y=274;; favorite) y=299;; trash) y=324;;
  esac
  click 144 \$y 1.5
}
# Which notes of copy \$1 hold TEXT \$2 in their archive.
where() {
  d=\$(store \$1)
  found=""
  for f in "\$d"/notes/*.znf; do
    if unzip -p "\$f" index.htm 2>/dev/null | grep -q "\$2"; then
      found="\$found [\$(sqlite3 "\$d/index.zns" "select title from note where uid = '\$(basename "\$f" .znf)'")]"
    fi
  done
  log "  \$1 \"\$2\":\${found:- nowhere}"
}
lines() {
  for t in "Typed on A" "Typed on B" "Behind on A" "Behind on B" "Saved after the sync"; do where A "\$t"; where B "\$t"; done
}
rows() {
  db="\$(store \$1)/index.zns"
  log "  \$1 store_ver \$(sqlite3 "\$db" "select value from setting where key='store_ver'"), journal \$(sqlite3 "\$db" "select count(*) from history"), categories: \$(sqlite3 "\$db" "select name || ' (' || ifnull(noteNum, '-') || ')' from category order by name" | tr '\n' ';')"
}
# Copy \$1's attachment records and files.
attachments() {
  log "  \$1 records: \$(sqlite3 "\$(store \$1)/index.zns" "select n.title || ': ' || e.name || ' -> ' || e.dest from extdata e left join note n on n.uid = e.src where e.type = 6 order by e.dest" | tr '\n' ';')"
  log "  \$1 files: \$(cd "\$(store \$1)/attachments" && md5sum * 2>/dev/null | tr '\n' ';')"
}
# The notes and categories of both databases, compared.
compare() {
  for c in A B; do
    sqlite3 "\$(store \$c)/index.zns" "select uid, title, categoryId, noteflag from note order by uid" > "$work/notes-\$c.txt"
    sqlite3 "\$(store \$c)/index.zns" "select uid, name, parentUid from category order by uid" > "$work/categories-\$c.txt"
    for f in "\$(store \$c)"/notes/*.znf; do echo "\$(basename "\$f") \$(unzip -p "\$f" index.htm 2>/dev/null | md5sum)"; done > "$work/bodies-\$c.txt"
  done
  for k in notes categories bodies; do
    if cmp -s "$work/\$k-A.txt" "$work/\$k-B.txt"; then log "  \$k: equal (\$(wc -l < "$work/\$k-A.txt") rows)"; else log "  \$k: DIFFER"; diff "$work/\$k-A.txt" "$work/\$k-B.txt" >> "$out/log.txt" || true; fi
  done
}
round() { on \$1; syncall "\${3:-10}"; shot \$2 0; box \$2; }
quit() {
  on \$1
  xdotool key alt+F4; sleep 4
  if [ "\$1" = A ]; then p=\$pidA; else p=\$pidB; fi
  if kill -0 \$p 2>/dev/null; then log "\$1 still running after Alt+F4"; shot "quit-\$1-left" 0; kill \$p; fi
  wait \$p 2>/dev/null || true
  if [ "\$1" = A ]; then winA=""; else winB=""; fi
}

log "step 1: both start and sync"
start A
start B
round A 01-a-synced
round B 01-b-synced
rows A; rows B

log "step 2: each edits a note and syncs"
on A; opennote "Apple"; typeline "Typed on A"; xdotool key ctrl+s; sleep 1
round A 02-a-edited-synced
on B; opennote "soup"; typeline "Typed on B"; xdotool key ctrl+s; sleep 1
round B 02-b-edited-synced
round A 02-a-synced-again
lines

log "step 3: A renames Recipes, B adds a note in it"
on A; row recipes
xdotool key F2; sleep 1
xdotool key ctrl+a; xdotool type --delay 40 "Journeys"; xdotool key Return; sleep 1
shot 03-a-renamed 0
on B; row recipes
xdotool key ctrl+n; sleep 3
xdotool type --delay 40 "Ticket"; sleep 1
xdotool key ctrl+s; sleep 1
xdotool key Escape; sleep 2
shot 03-b-noted 0
rows A; rows B
round A 03-a-synced
round B 03-b-synced
round A 03-a-synced-again
on A; row recipes; shot 03-a-journeys-list 0
on B; row recipes; shot 03-b-journeys-list 0
rows A; rows B

log "step 4: two notes get different files named report.txt"
attach() {
  xdotool mousemove 1100 650 click 3; sleep 1
  click 1150 688 2
  xdotool type --delay 20 "\$1"; xdotool key Return; sleep 2
}
on A; row started; click 460 179 1.5; attach "$work/files/A/report.txt"; shot 04-a-attached 0
on B; row travel; click 460 179 1.5; attach "$work/files/B/report.txt"; shot 04-b-attached 0
round A 04-a-synced
round B 04-b-synced
round A 04-a-synced-again
round B 04-b-synced-again
attachments A; attachments B

log "step 5: B, behind, Force Upload"
on A; opennote "Apple"; typeline "Behind on A"; xdotool key ctrl+s; sleep 1
round A 05-a-synced
on B; opennote "Apple"; typeline "Behind on B"; xdotool key ctrl+s; sleep 1
xdotool mousemove 418 94 click 1; sleep 0.7; shot 05-b-network-menu 0
xdotool mousemove 470 245 click 1; sleep 2
shot 05-b-question 0
log "  question: \$(xdotool search --onlyvisible --name '^Force Upload\$' | head -1)"
xdotool key Return; sleep 12
shot 05-b-took-them-first 0; box 05-b-took-them-first
alive B "after Take Them First"
xdotool mousemove 600 400; sleep 1; xdotool mousemove 650 450; sleep 2
alive B "after the pointer moved over B"
round A 05-a-synced-after
round B 05-b-synced-after
lines
[ "$UNTIL" = 5 ] && { kill \$pidA \$pidB 2>/dev/null; exit 0; }

log "step 6: A switches to a snapshot and back"
on A
snapdialog
dialog_click 270 219 4
shot 06-a-first-snapshot 0
closedialog
opennote "Tomato"; typeline "Between the snapshots"; xdotool key ctrl+s; sleep 1
syncall
snapdialog
dialog_click 270 219 4
shot 06-a-second-snapshot 0
dialog_click 630 285 0.5
dialog_click 414 219 3
shot 06-a-switched 7
marks A "on the snapshot"
dialog_click 556 219 3
shot 06-a-back 7
closedialog
marks A "back"
round A 06-a-synced
round B 06-b-synced
where A "Between the snapshots"; where B "Between the snapshots"

log "step 7: a note restored from the Trash whose category is gone"
on A; row ideas
click 454 220; sleep 0.5; xdotool key Delete; sleep 1.5
row ideas; xdotool key Delete; sleep 1.5
shot 07-a-ideas-deleted 0
# Ideas gone, My Favorite and the Trash move up one row.
click 144 299 1.5
shot 07-a-trash 0
xdotool mousemove 454 220 click 3; sleep 1; xdotool key Down Return; sleep 1.5
shot 07-a-restored 0
log "  restored: \$(sqlite3 "\$(store A)/index.zns" "select n.noteflag, ifnull(c.name, 'NO CATEGORY') from note n left join category c on n.categoryId = c.uid or (n.categoryId = (select value from setting where key = 'root_id') and c.uid is null) where n.title like 'Garden%'")"
log "  restored in root: \$(sqlite3 "\$(store A)/index.zns" "select count(*) from note where title like 'Garden%' and categoryId = (select value from setting where key = 'root_id')")"
row root; shot 07-a-root-lists-it 0
round A 07-a-synced
round B 07-b-synced
rows A; rows B

log "step 8: Ctrl+S in the grid's editor after Sync All"
on A; row travel
xdotool mousemove 454 270; sleep 0.3; xdotool click --repeat 2 --delay 80 1; sleep 2
click 454 370 0.5
shot 08-a-editing 0
syncall 6
click 454 370 0.5
xdotool key ctrl+End Return; xdotool type --delay 30 "Saved after the sync"
xdotool key ctrl+s
shot 08-a-ctrl-s 2
where A "Saved after the sync"
log "  pool windows: \$(xdotool search --onlyvisible --name 'Object Pool|Pool' 2>/dev/null | wc -l)"
xdotool key Escape; sleep 1
round A 08-a-synced
round B 08-b-synced
round A 08-a-synced-again
lines

log "step 9: both restarted"
quit A; quit B
start A
round A 09-a-restarted
start B
round B 09-b-restarted
round A 09-a-last
on A; row travel; shot 09-a-travel 0
on B; row travel; shot 09-b-travel 0
rows A; rows B
lines
attachments A; attachments B
compare
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
display=":${DISPLAY_NUM:-40}"
Xvfb "$display" -screen 0 1280x900x24 -noreset >/dev/null 2>&1 & xvfb=$!
trap 'kill $fake $xvfb 2>/dev/null' EXIT
sleep 2
DISPLAY="$display" sh "$work/steps.sh" || true
grep -E "Sync failed|conflicting|could not|task failed|skips|WARN" "$out/app-A.log" "$out/app-B.log" | head -40 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
