#!/bin/sh
# Drives the real program under openbox on Xvfb with a store folder that
# holds a named pipe where a note's archive should be (a store from
# elsewhere): the start, its integrity check, opening that note and the
# others of its category, and Backup NoteStore all go on without reading the
# pipe. Pictures and a log go to the folder given (default
# /tmp/tolvarnote-pipestore); a second argument names another build folder.
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import
# and sqlite3.
set -e
out="${1:-/tmp/tolvarnote-pipestore}"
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
# A first start unpacks the example store; then a note's archive becomes a
# pipe and the program starts again.
drive_start "$work/app.log" 8 5 1
drive_main_window
xdotool key alt+F4; sleep 2
kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true
uid=\$(sqlite3 example/index.zns "select uid from note where title='Mountain lake weekend'")
rm -f "example/notes/\$uid.znf"
mkfifo "example/notes/\$uid.znf"
drive_start "$work/app.log" 8 5 1
drive_main_window activate
at() { ax=\$1; ay=\$2; shift 2; xdotool mousemove \$((X + ax)) \$((Y + ay)) "\$@"; }
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }

# Category Travel: the note whose archive is a pipe, then the other one.
at 88 179 click 1; sleep 1.5
shot 1-travel
at 450 260 click 1; sleep 2
shot 2-pipe-note-opened
at 761 260 click 1; sleep 2
shot 3-other-note-opened
at 88 179 click 1; sleep 1
xdotool key ctrl+b; sleep 1.5
xdotool type --delay 30 "$work/backup"; xdotool key Return; sleep 3
shot 4-after-backup
echo "window still answers: \$(xdotool search --onlyvisible --name '^TolvarNote\$' | head -1)" >> "$out/log.txt"
echo "backup holds: \$(ls "$work/backup/example/notes" | wc -l) archives, pipe copied: \$(test -e "$work/backup/example/notes/\$uid.znf" && echo yes || echo no)" >> "$out/log.txt"
grep -c "not a regular file" "$work/app.log" | sed 's/^/pipe refusals logged: /' >> "$out/log.txt" || true
drive_stop
STEPS
drive_run_steps
echo "pictures in $out:"
ls "$out"
