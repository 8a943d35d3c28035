#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix, a
# fresh home) under openbox on Xvfb through Backup NoteStore (Ctrl+B) on the
# three roads that would write the copy over the open store itself: the
# folder holding the store, a link to that folder, and "<store folder>/..".
# Each must be refused with its reason and leave every file of the store as
# it was (names, sizes, times and inodes are compared). Then a backup into a
# folder of its own, a new note, and the program killed as a crash would end
# it: the note must be in the store read from disk. Pictures and a log go to
# the folder given (default /tmp/tolvarnote-backuproads). Needs a build in
# build/, xvfb-run, openbox, xdotool, ImageMagick's import and sqlite3.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-backuproads}"
drive_installed_copy "$build"
rm -f "$out/log.txt"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out"
store=\$(find "$work/home" "$work/prefix" -name index.zns -path '*example*' | head -1)
root=\$(dirname "\$store")
holder=\$(dirname "\$root")
echo "store: \$store" >> "$out/log.txt"
ln -s "\$holder" "$work/link-to-holder"
# Everything under the folder holding the store but the program's own log.
state() { (cd "\$holder" && find . -path ./logs -prune -o -printf '%p %y %s %T@ %i\n' | sort); }

n=0
for chosen in "\$holder" "$work/link-to-holder" "\$root/.."; do
  n=\$((n + 1))
  state > "$work/before\$n"
  # Category Travel, then Backup NoteStore (Ctrl+B) into the chosen folder.
  click 88 180; sleep 1
  xdotool key ctrl+b; sleep 1.5
  shot \$n-1-folder-dialog 0
  xdotool type --delay 30 "\$chosen"; xdotool key Return; sleep 3
  shot \$n-2-told
  xdotool key Return; sleep 1
  shot \$n-3-after
  state > "$work/after\$n"
  if cmp -s "$work/before\$n" "$work/after\$n"; then
    echo "road \$n (\$chosen): nothing in \$holder changed" >> "$out/log.txt"
  else
    echo "road \$n (\$chosen): CHANGED:" >> "$out/log.txt"
    diff "$work/before\$n" "$work/after\$n" >> "$out/log.txt" || true
  fi
done

# A backup into a folder of its own is made; two pipes in the store are
# left out of it, and the user is told both.
mkdir -p "$work/backups"
mkfifo "\$root/notes/first.pipe" "\$root/cache/second.pipe"
click 88 180; sleep 1
xdotool key ctrl+b; sleep 1.5
xdotool type --delay 30 "$work/backups"; xdotool key Return; sleep 3
shot 4-backup-left-out
xdotool key Return; sleep 1
shot 4-backup-made
rm -f "\$root/notes/first.pipe" "\$root/cache/second.pipe"
grep -a "backup left out" "\$holder/logs/tolvarnote.log" >> "$out/log.txt" || true
echo "backup made: \$(ls "$work/backups" | tr '\n' ' '); notes in it: \$(sqlite3 "$work/backups/\$(basename "\$root")/index.zns" 'select count(*) from note' 2>&1)" >> "$out/log.txt"

# A new note in the grid, with a title, then the program killed.
click 761 288; sleep 1
xdotool key ctrl+n; sleep 2
xdotool type --delay 50 "Written after the refused backups"
sleep 1
xdotool key ctrl+s; sleep 2
shot 5-new-note
kill -9 \$pid; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
echo "notes after the program was killed: \$(sqlite3 "\$store" "select count(*), sum(digest like 'Written after the refused%') from note" 2>&1)" >> "$out/log.txt"
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
echo "pictures in $out:"
ls "$out"
