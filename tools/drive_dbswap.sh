#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through the swap of the store's database for the
# cloud's full version, against tools/fake_cloud_service.py on 127.0.0.1:
# the store "example", a synced copy bound by the profile to the account
# "Local Cloud", syncs at the start. A line is typed into Travel's first
# note and saved; then the store's disk is filled up and Network > Force
# Download runs: it fails and says the disk is full, and the store stays
# open. With room again, Network > Sync sends the line. Last, the program
# is ended between the two renames of a Force Download's swap (the stop
# point db-set-aside, as a kill there would end it) and started again: the
# store opens with its notes. The archives and the cloud's files are read
# back. Pictures, the program's log and a log go to the folder given
# (default /tmp/tolvarnote-dbswap). Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import, python3, sqlite3, unzip and
# openssl, and root (the store's disk is a tmpfs).
set -e
out="${1:-/tmp/tolvarnote-dbswap}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt" "$out"/*.png
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
fake_one_copy_on_small_disk

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_installed_begin "$work" "$out"
sleep 8
shot 01-started 0
log() { echo "\$*" >> "$out/log.txt"; }
db="$data/example"
# The notes whose archive holds the text, here and in the cloud.
stored() {
  for f in "\$db"/notes/*.znf; do
    if unzip -p "\$f" index.htm 2>/dev/null | grep -q "\$1"; then
      uid=\$(basename "\$f" .znf)
      log "  here: archive of \"\$(sqlite3 "\$db/index.zns" "select title from note where uid = '\$uid'")\" holds \"\$1\""
    fi
  done
  for f in "$files/apps/托瓦笔记/example/notes"/*.znf; do
    if unzip -p "\$f" index.htm 2>/dev/null | grep -q "\$1"; then
      log "  cloud: archive \$(basename "\$f") holds \"\$1\""
    fi
  done
  log "  store folder: \$(ls "\$db" | tr '\n' ' ')"
}
network() {
  click 337 24; sleep 1
  shot "\$1" 0
  click 400 "\$2"
}
# 1. A line typed into Travel's first note and saved.
drive_edit_first "Typed before the disk filled"
xdotool key ctrl+s
shot 02-typed-saved 2
log "typed and saved:"
stored "Typed before the disk filled"
# 2. The store's disk full: Force Download.
swaps=\$(grep -c 'load db file succ' "$work/app.log" || true)
dd if=/dev/zero of="$data/filler" bs=64k 2>/dev/null || true
log "free on the store's disk: \$(df -k --output=avail "$data" | tail -1) KB"
network 03-network-menu 205
shot 04-full-force-download 8
log "with the disk full, after Force Download: databases put in place: \$(( \$(grep -c 'load db file succ' "$work/app.log" || true) - swaps ))"
stored "Typed before the disk filled"
# The store is still open: another category and a note of it.
click 88 200; sleep 1.5
shot 05-full-store-open 1
# 3. Room again: Network > Sync.
rm -f "$data/filler"
network 06-network-menu-sync \${SYNC_Y:-130}
shot 07-room-synced 10
log "with room again, after Sync:"
stored "Typed before the disk filled"
# 4. Ended between the two renames of a Force Download's swap.
drive_stop
sleep 1
export TOLVARNOTE_STOP_AT=db-set-aside
drive_openbox
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
sleep 8; xdotool key Escape; sleep 3; xdotool key Escape; sleep 1
drive_main_window activate
sleep 6
network 08-network-menu-cut 205
sleep 8
unset TOLVARNOTE_STOP_AT
if kill -0 \$pid 2>/dev/null; then log "the program still runs after the stop point"; else log "the program ended at the stop point"; fi
log "store folder after the cut: \$(ls "\$db" | tr '\n' ' ')"
kill "\$wm" 2>/dev/null || true
drive_openbox
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
sleep 8; xdotool key Escape; sleep 3; xdotool key Escape; sleep 1
drive_main_window activate
sleep 4
click 88 180; sleep 2
shot 09-started-after-cut 1
log "started again after the cut:"
stored "Typed before the disk filled"
log "notes in the store: \$(sqlite3 "\$db/index.zns" "select count(*) from note")"
STEPS
echo drive_stop >> "$work/steps.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
grep -E "database swap cut short|disk of the note store is full|load db file succ" "$work/app.log" >> "$out/log.txt" || true
echo "log of the program: $work/app.log; the fake provider's files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
