#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through the snapshot roads, against
# tools/fake_cloud_service.py on 127.0.0.1, with two copies A and B of the
# store "example", each in a home of its own, bound by the profile to the
# account "Local Cloud" (the fake provider keeps its files). A takes a
# snapshot, its note "Beta" is edited and synced, a second snapshot is
# taken, and B syncs. Then, on A: Note History on Beta, Replace With the
# older row; a note opened in a tab holds typed text; the snapshot dialog
# switches to the older snapshot, goes Back to Last and is closed. Both
# copies sync after. Pictures, the program logs and a log go to the folder
# given (default /tmp/tolvarnote-snapshot). Needs a build in build/,
# xvfb-run, openbox, xdotool, ImageMagick's import, python3, sqlite3, unzip
# and openssl. WALK names another walk to take instead (it may use the
# helpers of the steps script and of drive_snapshot_walk.sh's kind).
set -e
out="${1:-/tmp/tolvarnote-snapshot}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt" "$out"/*.png
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
fake_example_copies

# GDBCMDS names a gdb command file for the run under gdb.
if [ -n "$GDBCMDS" ]; then gdbargs="-x $GDBCMDS"; else gdbargs="-ex run -ex bt"; fi
cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
WALK_TAB="${WALK_TAB:-1}" WALK_BACK="${WALK_BACK:-1}"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
log() { echo "\$*" >> "$out/log.txt"; }
work="$work" out="$out" tools="$tools" files="$files"
# start COPY [gdb]: the program of copy A or B, under gdb with gdb (a
# crash's stack goes to its log).
start() {
  export HOME="$work/\$1" XDG_RUNTIME_DIR="$work/\$1/xdg"
  under="\$2"
  if [ "\$2" = gdb ]; then
    gdb -q -batch $gdbargs --args "$work/prefix/bin/tolvarnote" >>"$out/app-\$1.log" 2>&1 & pid=\$!
  else
    "$work/prefix/bin/tolvarnote" >>"$out/app-\$1.log" 2>&1 & pid=\$!
  fi
  drive_main_window activate
  sleep 14
}
stop() { kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true; }
# The note's text in copy \$1's archive.
body() {
  db="$work/\$1/.local/share/TolvarNote/example"
  uid=\$(sqlite3 "\$db/index.zns" "select uid from note where title = '\$2'")
  unzip -p "\$db/notes/\$uid.znf" index.htm 2>/dev/null | sed 's/<[^>]*>//g' | tr -s ' \n' ' ' | cut -c1-300
}
. "$work/walk.sh"
kill \$wm 2>/dev/null || true
STEPS
cp "${WALK:-$tools/drive_snapshot_walk.sh}" "$work/walk.sh"
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "files the fake provider keeps:" >> "$out/log.txt"
find "$files" -type f | sed "s|$files||" | sort | head -80 >> "$out/log.txt"
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
