#!/bin/sh
# Drives the real program through the views a user works with, under openbox
# on Xvfb, and takes a picture after each step: the category tree's memory
# over a restart, the end of a long note list, the note context menu with
# "Choose category" open, the search popup, the tag and date trees, the pool
# filled by the date view, the focus view and the unload question. Pictures
# and a log go to the folder given (default /tmp/tolvarnote-views). Needs a
# build in build/, xvfb-run, openbox, xdotool, ImageMagick's import and
# sqlite3. The clicks are placed from the window's top left corner as
# openbox places it on a 1280x1024 screen.
set -e
out="${1:-/tmp/tolvarnote-views}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_work_copy "$build"
mkdir -p "$work/backup"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
start() {
  ./tolvarnote >>"$work/app.log" 2>&1 & pid=\$!
  sleep 4
  # Loading a store with notes offers to make their previews: that dialog
  # is closed once it shows (it may take a few seconds).
  for i in 1 2 3 4 5 6 7 8; do
    previews=\$(xdotool search --onlyvisible --name "Note Previews" | head -1)
    if [ -n "\$previews" ]; then xdotool windowactivate --sync \$previews key Return; sleep 1; break; fi
    sleep 1
  done
  drive_main_window activate
}
# at X Y [xdotool commands…]: moves the pointer into the window and runs the rest there.
at() { ax=\$1; ay=\$2; shift 2; xdotool mousemove \$((X + ax)) \$((Y + ay)) "\$@"; }
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }

# First start: open Recipes, choose Baking, leave by the exit action.
start
at 35 154 click 1; sleep 0.8
at 111 179 click 1
shot 01-first-start
xdotool key alt+F4
sleep 2
echo "tree state written at exit: \$(grep -A2 CatalogTreeView Settings.ini | tr '\n' ' ')" >> "$out/log.txt"

# A longer list in Travel and forty categories under Ideas, then a restart.
db=example/index.zns
src=\$(sqlite3 \$db "select uid from note where title='Packing list'")
ideas=\$(sqlite3 \$db "select uid from category where name='Ideas'")
for i in \$(seq 3 16); do
  u=\$(printf "aa%04d-1111-2222-3333-444444444444" \$i)
  sqlite3 \$db "insert into note (uid,content,digest,title,contenttype,style,categoryId,categoryseq,createtime,modifytime,userdata,hash,noteflag,nameabbr,ver) select '\$u',content,'Trip number \$i: the road, the places and the people met on the way.','Trip \$i',contenttype,style,categoryId,\$i,createtime,modifytime,userdata,hash,noteflag,nameabbr,ver from note where uid='\$src'"
done
for i in \$(seq 1 40); do
  u=\$(printf "cc%04d-1111-2222-3333-444444444444" \$i)
  sqlite3 \$db "insert into category (uid,parentUid,name,seq,flag,noteNum) values ('\$u','\$ideas','Idea \$i',\$i,0,0)"
done
sqlite3 \$db "update category set noteNum=16 where name='Travel'"
start
shot 02-restored-after-restart

# Travel, scrolled to its end: the top card is whole.
at 88 204 click 1; sleep 1.5
at 586 468 click --repeat 12 5
shot 03-end-of-list
at 448 250 click 1
shot 04-last-card-clicked 2

# The note context menu with "Choose category" open.
at 586 468 click --repeat 12 4; sleep 0.5
at 456 198 click 3; sleep 1
at 536 514; sleep 0.3; at 557 514
shot 05-choose-category
xdotool key Escape Escape

# The search popup, then a tag chosen from it.
at 584 84 click 1
xdotool type --delay 60 "tra"
shot 06-search-popup 0.8
at 576 127 click 1
shot 07-tag-chosen 1.5

# The date tree with its counts; Select Notes fills the pool.
at 249 57 click 1; sleep 1
at 184 82 click 1; sleep 0.8
at 256 134 click 1; sleep 1
at 35 124 click 1; sleep 0.6
at 55 145 click 1; sleep 0.8
at 121 166 click 1; sleep 1.5
shot 08-date-day
at 55 82 click 1
shot 09-pool 2

# Focus view and back.
at 586 168 click 1; xdotool key F11
shot 10-focus-view 1.5
xdotool key F12

# Backup to a folder, then the unload question (answered No).
at 72 57 click 1; sleep 0.6
at 88 204 click 1; sleep 0.5
xdotool key ctrl+b; sleep 1.5
xdotool type --delay 30 "$work/backup"; xdotool key Return; sleep 2
echo "notes in the backup: \$(sqlite3 $work/backup/example/index.zns 'select count(*) from note' 2>&1)" >> "$out/log.txt"
at 88 204 click 1; sleep 0.5
xdotool key ctrl+u
shot 11-unload-asks 1.5
xdotool key alt+n
kill \$pid; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
echo "pictures in $out:"
ls "$out"
