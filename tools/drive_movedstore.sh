#!/bin/sh
# Drives the real program under openbox on Xvfb with a Settings.ini that
# lists an old single-file store: stores/Work.zns with its folder
# stores/Work/ beside it, next to the default store stores/Other. The first
# start moves Work.zns into Work/index.zns (keeping Work.zns.bak); the
# program is ended and started twice more. Every start shows both stores
# in the tree and no box about a file that is no note store; the log tells
# what Settings.ini names after each start. Pictures and a log go to the
# folder given (default /tmp/tolvarnote-movedstore); a second argument
# names another build folder; a third, killed, ends the first start right
# after the move, before the settings name the store's new place, as a kill
# would. Needs a build in build/, xvfb-run, openbox,
# xdotool, ImageMagick's import, python3 and sqlite3.
set -e
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$src/build}"
common="$src/tools/drive_common.sh"
. "$common"
drive_out_clean "${1:-/tmp/tolvarnote-movedstore}"
drive_work_copy "$build"
stores="$work/stores"
drive_unpack_example "$work/app/assets/example.zip" "$stores/Other" other synced
sqlite3 "$stores/Other/index.zns" "UPDATE setting SET value='Other Notes' WHERE key='root_name'"
drive_unpack_example "$work/app/assets/example.zip" "$stores/Work" work synced
sqlite3 "$stores/Work/index.zns" "UPDATE setting SET value='Old Work Notes' WHERE key='root_name'"
mv "$stores/Work/index.zns" "$stores/Work.zns"
cat > "$work/app/Settings.ini" <<INI
[Settings]
app.defaultStoreFile=$stores/Other/index.zns
app.firstTimeRun=false

[NoteStores]
1\\storefile=$stores/Other/index.zns
2\\storefile=$stores/Work.zns
size=2
INI

cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
log() { echo "\$*" >> "$out/log.txt"; }
boxes() { xdotool search --onlyvisible --name '^Load NoteStore\$' 2>/dev/null | wc -l; }
if [ "$3" = killed ]; then
  TOLVARNOTE_STOP_AT=store-moved ./tolvarnote >>"$work/app.log" 2>&1 || log "start 0 ended with \$? after the move"
  log "  files: \$(cd "$stores" && ls -d Work* | tr '\n' ' ')"
  log "  Settings.ini: \$(grep -E 'defaultStoreFile|storefile' Settings.ini | sed "s|$stores/||g" | tr '\n' ' ')"
fi
for start in 1 2 3; do
  drive_start "$work/app.log" 8 3
  log "start \$start: boxes 'Load NoteStore' open: \$(boxes)"
  shot "\$start-start" 1
  drive_main_window activate
  shot "\$start-tree" 1
  log "  files: \$(cd "$stores" && ls -d Work* | tr '\n' ' ')"
  log "  Settings.ini: \$(grep -E 'defaultStoreFile|storefile' Settings.ini | sed "s|$stores/||g" | tr '\n' ' ')"
  xdotool key alt+F4; sleep 3
  drive_stop
  sleep 1
  drive_openbox
done
kill \$wm 2>/dev/null || true
log "warnings about the store files: \$(grep -c -E 'not a store|load failed|not a note store' "$work/app.log" || true)"
STEPS
drive_run_steps
echo "pictures in $out:"
ls "$out"
