#!/bin/sh
# Drives the installed program under openbox on Xvfb (xvfb-run picks the
# display), two copies A and B of the store "example" at once, each in a
# home of its own, bound to the account "Local Cloud" of
# tools/fake_cloud_service.py on 127.0.0.1:
# 1. A shows the notes of the tag Travel (the Tag tab);
# 2. B (not running) renames "Packing list" (a plain note) to "Packing list
#    for Rome", gives it a green background and adds the line "Map"; it
#    renames "Mountain lake weekend" (a rich note) to "Lake weekend, June"
#    and gives it a green background; B starts and syncs;
# 3. A syncs (Sync All), then from the tag's list opens "Packing list" in a
#    tab (Ctrl+Return), types " torch" and saves (Ctrl+S), then opens
#    "Mountain lake weekend" in a tab and gives it a colour from the
#    editor's colour button;
# 4. A syncs, then B.
# Both copies' rows of the two notes (and of any conflicting copy) go to the
# log after each step. Pictures, the program logs and the log go to the
# folder given (default /tmp/tolvarnote-listedfields). Needs a build in
# build/, xvfb-run, openbox, xdotool, ImageMagick's import, python3,
# sqlite3, unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-listedfields}"
fake_example_copies
fake_copies_steps

cat >> "$work/steps.sh" <<STEPS
dbB="$work/B/.local/share/TolvarNote/example/index.zns"
# Both copies' rows of the two notes and of conflicting copies.
rows() {
  for c in A B; do
    db="$work/\$c/.local/share/TolvarNote/example/index.zns"
    sqlite3 "\$db" "select title, style, replace(ifnull(content,''), char(10), '/'), noteflag from note where title like 'Packing%' or title like '%lake%' or title like '%conflicting%' order by title" | sed "s/^/\$1 \$c: /" >> "$out/log.txt"
  done
}
start A
on A
# The Tag tab, then the tag Travel.
click ${TAGTAB_X:-225} ${TAGTAB_Y:-127} 1.5
shot 01-a-tag-tab 0
click ${TRAVEL_X:-153} ${TRAVEL_Y:-250} 2
shot 02-a-travel-tag 0
rows start

# B's changes, journalled by its triggers, published by its sync.
packing=\$(sqlite3 "\$dbB" "select uid from note where title='Packing list'")
lake=\$(sqlite3 "\$dbB" "select uid from note where title='Mountain lake weekend'")
python3 - "\$dbB" <<'PY'
import hashlib, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
green = '{"znote_preview_style":"background-color :#88cc88"}'
(uid, content), = db.execute("select uid, content from note where title='Packing list'")
content += "\nMap"
db.execute("update note set title='Packing list for Rome', style=?, content=?, digest=?, hash=? where uid=?",
           (green, content, content, hashlib.md5(content.encode()).hexdigest(), uid))
db.execute("update note set title='Lake weekend, June', style=? where title='Mountain lake weekend'", (green,))
db.commit()
PY
start B
on B
syncall
shot 03-b-published 0
rows b-published

# A takes them while its list shows the tag's notes from before.
on A
syncall
shot 04-a-synced 0
rows a-synced

# From the tag's list: Packing list in a tab, a word typed and saved.
click ${PACKING_X:-510} ${PACKING_Y:-300} 1
xdotool key ctrl+Return; sleep 3
shot 05-a-packing-tab 0
xdotool key ctrl+End; xdotool type --delay 40 " torch"
xdotool key ctrl+s
shot 06-a-packing-saved 2
xdotool key Return; sleep 1
shot 07-a-packing-after 1
rows a-packing-saved

# Back to the list, Mountain lake weekend in a tab, a colour given.
click ${LIST_TAB_X:-430} ${LIST_TAB_Y:-127} 1.5
click ${LAKE_X:-820} ${LAKE_Y:-300} 1
xdotool key ctrl+Return; sleep 4
shot 08-a-lake-tab 0
click ${COLOUR_X:-395} ${COLOUR_Y:-158} 1
shot 09-a-colour-menu 0
xdotool key Down Down Return
shot 10-a-lake-coloured 2
rows a-lake-coloured

# A publishes, B takes it.
syncall
shot 11-a-published 0
on B
syncall
shot 12-b-synced 0
rows end
STEPS
# Run on a display xvfb-run chooses.
cat >> "$work/steps.sh" <<'STEPS'
kill $pidA $pidB 2>/dev/null || true
wait $pidA $pidB 2>/dev/null || true
kill $wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
