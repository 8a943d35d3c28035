#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb, two copies A and B of the store "example" at once,
# each in a home of its own, bound by the profile to the account "Local
# Cloud" of tools/fake_cloud_service.py on 127.0.0.1. B's store is A's.
# On A the note "Welcome to TolvarNote" gets two attachments through the
# Property panel's Browse: an empty file and a small one; A syncs, then B
# syncs and shows the note. The status box of each copy is pictured after
# its round, and the log lists the files the fake provider holds and those
# B's store holds afterwards, with their sizes. Pictures, the program logs
# and the log go to the folder given (default /tmp/tolvarnote-emptyattach).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import
# and convert, python3, sqlite3 and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-emptyattach}"
fake_example_copies
# The files A attaches.
mkdir -p "$work/files"
: > "$work/files/empty.bin"
printf 'three words here\n' > "$work/files/small.txt"

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
# Files of copy \$1's attachments folder with their sizes.
files() {
  log "\$1 attachments: \$(cd "$work/\$1/.local/share/TolvarNote/example/attachments" 2>/dev/null && for f in *; do [ -f "\$f" ] && printf '%s (%s bytes); ' "\$f" \$(stat -c %s "\$f"); done)"
}

start A
start B
on A
welcome
attach "$work/files/empty.bin"
attach "$work/files/small.txt"
shot a1-attached 0
files A
syncall 10
shot a2-synced 0; box a2-synced
on B
syncall 10
welcome
shot b1-synced 0; box b1-synced
files B
# Another round of each: nothing left to do.
on A
syncall 8
shot a3-again 0; box a3-again
on B
syncall 8
shot b2-again 0; box b2-again
files B
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "files the fake provider holds in attachments:" >> "$out/log.txt"
find "$files" -path '*attachments/*' -type f -printf '  %P (%s bytes)\n' | sort >> "$out/log.txt"
grep -E "task failed|attachment download failed|baidu upload error" "$out/app-A.log" "$out/app-B.log" | head -20 >> "$out/log.txt" || true
echo "work: $work files: $files" >> "$out/log.txt"
cat "$out/log.txt"
echo "pictures in $out"
