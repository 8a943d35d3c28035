#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb (a free display), two copies A
# and B of the store "example" at once, each in a home of its own, bound by
# the profile to the account "Local Cloud" of tools/fake_cloud_service.py on
# 127.0.0.1. B's store is A's.
# A link stands in A's store at attachments/report.txt, leading to a file
# that is not there (outside/report.txt beside the homes). B attaches its
# report.txt to the note "Welcome to TolvarNote" through the Property
# panel's Browse and syncs; A syncs. The status box of each copy is
# pictured after each round, and A's note with its attachments at the end;
# the log tells whether anything was made where the link led and what A's
# attachments folder holds. Pictures, the program logs and the log go to the
# folder given (default /tmp/tolvarnote-linkattach). Needs a build in
# build/, Xvfb, openbox, xdotool, ImageMagick's import and convert,
# python3, sqlite3, md5sum and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-linkattach}"
fake_example_copies
mkdir -p "$work/files/B" "$work/outside"
printf 'the report of copy B\n' > "$work/files/B/report.txt"
storeA="$work/A/.local/share/TolvarNote/example"
mkdir -p "$storeA/attachments"
ln -s "$work/outside/report.txt" "$storeA/attachments/report.txt"

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
state() {
  log "made where the link led: \$(ls "$work/outside" | tr '\n' ' ')"
  log "A's attachments: \$(cd "$storeA/attachments" && for f in *; do if [ -L "\$f" ]; then echo "\$f (a link)"; else echo "\$f \$(md5sum < "\$f" | cut -c1-8)"; fi; done | tr '\n' ';')"
}
round() { on \$1; syncall 10; shot \$2 0; box \$2; state; }

log "md5 of B's report: \$(md5sum < "$work/files/B/report.txt" | cut -c1-8)"
state
start A
start B
on B; welcome; attach "$work/files/B/report.txt"; shot b1-attached 0
round B b2-synced
round A a2-synced
round A a3-synced
on A; welcome; shot a4-welcome 0
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" sh "$work/steps.sh" || true
grep -E "link|attachment" "$out/app-A.log" | head -20 >> "$out/log.txt" || true
cat "$out/log.txt"
echo "pictures in $out"
