#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb with the store's disk full, against
# tools/fake_cloud_service.py on 127.0.0.1: the store "example" on a small
# disk of its own, the user signed in by the start-up. With the disk full,
# F2 on the category Travel and a new name: one box says the rename failed,
# and the name stays as stored. Then the program starts again with the disk
# still full: the box says the disk is full (not that another program has
# the store open), and the sync status does not read "Synced" with no store
# open. With room again the store opens. Pictures, the program's log and a
# log go to the folder given (default /tmp/tolvarnote-fulldiskstart). Needs
# a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3, sqlite3, unzip and openssl, and root (the disk is a tmpfs).
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
. "$tools/drive_common.sh"
drive_out_clean "${1:-/tmp/tolvarnote-fulldiskstart}"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
fake_one_copy_on_small_disk

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_installed_begin "$work" "$out"
sleep 6
shot 01-started 0
log() { echo "\$*" >> "$out/log.txt"; }
db="$data/example/index.zns"
boxes() { xdotool search --onlyvisible --name '^(Rename|Style|Load NoteStore)\$' 2>/dev/null | wc -l; }
# 1. The disk full: F2 on Travel, a new name, Return.
dd if=/dev/zero of="$data/filler" bs=64k 2>/dev/null || true
log "free on the store's disk: \$(df -k --output=avail "$data" | tail -1) KB"
click 88 180; sleep 1.5
xdotool key F2; sleep 1
xdotool key ctrl+a
xdotool type --delay 40 "Journeys"
shot 02-renaming 0.5
xdotool key Return
shot 03-rename-refused 2
log "boxes up after the rename: \$(boxes)"
xdotool key Return
shot 04-after-first-box 2
log "boxes up after the first box closed: \$(boxes)"
log "Travel as stored: \$(sqlite3 "\$db" "select count(*) from category where name = 'Travel'"), Journeys: \$(sqlite3 "\$db" "select count(*) from category where name = 'Journeys'")"
# 2. Started again with the disk still full.
drive_stop
sleep 1
log "lock file left: \$(ls "$data/example/store.lock" 2>/dev/null || echo none)"
drive_openbox
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
sleep 10
shot 05-start-full 0
log "boxes up at the start: \$(boxes)"
xdotool key Return
sleep 6
drive_main_window activate
shot 06-started-full 1
log "\$(grep -E 'not opened|could not be written|lock file' "$work/app.log" | tail -3)"
# 3. Room again: started once more, the store opens.
drive_stop
sleep 1
rm -f "$data/filler"
drive_openbox
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
sleep 10
drive_main_window activate
click 88 180; sleep 2
shot 07-room-again 1
log "boxes up with room again: \$(boxes)"
STEPS
echo drive_stop >> "$work/steps.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
