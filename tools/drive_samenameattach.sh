#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb (display $DISPLAYNUM, :36 by default), two copies A
# and B of the store "example" at once, each in a home of its own, bound by
# the profile to the account "Local Cloud" of tools/fake_cloud_service.py on
# 127.0.0.1. B's store is A's.
# Same-named files: before either syncs, A attaches its report.txt and B
# another report.txt (as long) to the note "Welcome to TolvarNote" through
# the Property panel's Browse; then A, B, A and B sync.
# A download forgotten: A attaches late.txt and syncs; the provider cannot
# give that file; B syncs, is closed
# and started again, syncs again, then the provider gives the file and B
# syncs once more. (The file is moved out of the fake's folder meanwhile.)
# The status box of each copy is pictured after each round; the log lists
# each copy's attachment records and files (with their MD5) and the
# provider's. Pictures, the program logs and the log go to the folder given
# (default /tmp/tolvarnote-samenameattach). Needs a build in build/, Xvfb,
# openbox, xdotool, ImageMagick's import and convert, python3, sqlite3,
# md5sum and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
display=":${DISPLAYNUM:-36}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-samenameattach}"
fake_example_copies
mkdir -p "$work/files/A" "$work/files/B"
printf 'the report of copy A\n' > "$work/files/A/report.txt"
printf 'the report of copy B\n' > "$work/files/B/report.txt"
printf 'attached late on A\n' > "$work/files/A/late.txt"
cloud="$files/apps/托瓦笔记/example/attachments"

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
# Copy \$1's attachment records and files, and the provider's files.
state() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  log "\$1 records: \$(sqlite3 "\$db" "select name || ' -> ' || dest from extdata where type = 6 order by dest" | tr '\n' ';')"
  log "\$1 files: \$(cd "$work/\$1/.local/share/TolvarNote/example/attachments" && md5sum * 2>/dev/null | tr '\n' ';')"
  log "cloud files: \$(cd "$cloud" && md5sum * 2>/dev/null | tr '\n' ';')"
}
round() { on \$1; syncall 10; shot \$2 0; box \$2; state \$1; }

log "md5 of A's report: \$(md5sum < "$work/files/A/report.txt"), of B's: \$(md5sum < "$work/files/B/report.txt")"
start A
start B
on A; welcome; attach "$work/files/A/report.txt"; shot a1-attached 0
on B; welcome; attach "$work/files/B/report.txt"; shot b1-attached 0
state A; state B
round A a2-synced
round B b2-synced
round A a3-synced
round B b3-synced

# A download that fails, across a restart of B.
on A; attach "$work/files/A/late.txt"
round A a4-late
mv "$cloud/late.txt" "$work/late.away"
round B b4-refused
kill \$pidB; wait \$pidB 2>/dev/null || true
winB=""
start B
round B b5-restarted-refused
mv "$work/late.away" "$cloud/late.txt"
round B b6-given
on B; welcome; shot b7-welcome 0
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
Xvfb "$display" -screen 0 1280x900x24 -noreset >/dev/null 2>&1 & xvfb=$!
sleep 2
DISPLAY="$display" sh "$work/steps.sh" || true
kill $xvfb 2>/dev/null || true
grep -E "task failed|attachment|name taken" "$out/app-A.log" "$out/app-B.log" | head -40 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
