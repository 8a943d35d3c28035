#!/bin/sh
# Drives the real program under openbox on Xvfb through a store backup and
# what follows it: Backup NoteStore of the example store into a folder, a
# read of the open store by another program (the sqlite3 tool, as a shell
# or a backup program would), then a new note; the program is then killed
# (as a crash would end it) and the store read from disk. Pictures and a log
# go to the folder given (default /tmp/tolvarnote-backup); a second argument
# names another build folder to drive. Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import and sqlite3.
set -e
out="${1:-/tmp/tolvarnote-backup}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$src/build}"
common="$src/tools/drive_common.sh"
. "$common"
drive_work_copy "$build" keep-example
mkdir -p "$work/backup"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
drive_start "$work/app.log" 8 5 1
drive_main_window activate
at() { ax=\$1; ay=\$2; shift 2; xdotool mousemove \$((X + ax)) \$((Y + ay)) "\$@"; }
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }

# Category Travel, then Backup Store (Ctrl+B) into the backup folder.
at 88 179 click 1; sleep 1.5
xdotool key ctrl+b
shot 1-backup-folder-dialog 1.5
xdotool type --delay 30 "$work/backup"; xdotool key Return; sleep 3
shot 2-after-backup
echo "notes in the backup: \$(sqlite3 "$work/backup/example/index.zns" 'select count(*) from note' 2>&1)" >> "$out/log.txt"
echo "files of the backup: \$(ls "$work/backup/example" | tr '\n' ' ')" >> "$out/log.txt"

# Another program reads the open store.
echo "tags read by sqlite3: \$(sqlite3 example/index.zns 'select count(*) from tag' 2>&1)" >> "$out/log.txt"

# A new note in the grid, with a title.
at 761 288 click 1; sleep 1
xdotool key ctrl+n; sleep 2
xdotool type --delay 50 "Written after the backup"
sleep 1
xdotool key ctrl+s; sleep 2
shot 3-new-note
echo "notes read by sqlite3 while the program runs: \$(sqlite3 example/index.zns "select count(*), sum(digest like 'Written after%') from note" 2>&1)" >> "$out/log.txt"

# The program ends as a crash would end it.
kill -9 \$pid; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
echo "notes after the program was killed: \$(sqlite3 example/index.zns "select count(*), sum(digest like 'Written after%') from note" 2>&1)" >> "$out/log.txt"
STEPS
drive_run_steps
echo "pictures in $out:"
ls "$out"
