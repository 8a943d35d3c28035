#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through Network > Force Download with typed text in
# open editors, against tools/fake_cloud_service.py on 127.0.0.1: the store
# "example", a synced copy bound by the profile to the account "Local
# Cloud", syncs at the start. A line is typed into Travel's first note in
# the grid's cell editor, then Network > Force Download; then a line into a
# note opened in its own window (Alt+Enter), and Force Download again from
# the main window. Last, with the store's disk full, a line typed into a
# tab cannot be written: Force Download asks, "keep editing" keeps the
# store and the edit, and Ctrl+S writes it once the disk has room. The
# archives are read back after each. Pictures, the
# program's log and a log go to the folder given (default
# /tmp/tolvarnote-forcedownload). Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import, python3, sqlite3, unzip and
# openssl, and root (the store's disk is a tmpfs).
set -e
out="${1:-/tmp/tolvarnote-forcedownload}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt" "$out"/*.png
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
fake_one_copy_on_small_disk

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
# Signed in by itself, the program syncs the store while it starts.
drive_installed_begin "$work" "$out"
data="$data" work="$work"
sleep 8
shot 01-started 0
log() { echo "\$*" >> "$out/log.txt"; }
# The notes whose archive holds the text, by title, and whether the store's
# rows hold it.
stored() {
  db="$data/example"
  for f in "\$db"/notes/*.znf; do
    if unzip -p "\$f" index.htm 2>/dev/null | grep -q "\$1"; then
      uid=\$(basename "\$f" .znf)
      log "  archive of \"\$(sqlite3 "\$db/index.zns" "select title from note where uid = '\$uid'")\" holds \"\$1\""
    fi
  done
  log "  rows holding it: \$(sqlite3 "\$db/index.zns" "select count(*) from note where content like '%\$1%' or digest like '%\$1%'")"
}
# Network > Force Download, with a picture of the open menu.
force_download() {
  click 337 24; sleep 1
  shot "\$1" 0
  click 400 205
}
STEPS
cat "$tools/drive_forcedownload_walk.sh" >> "$work/steps.sh"
echo drive_stop >> "$work/steps.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log; the fake provider's files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
