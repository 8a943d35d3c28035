#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through a note archive lost at the cloud while the
# cloud refuses to list the store's notes folder, against
# tools/fake_cloud_service.py on 127.0.0.1. The store "example" is bound by
# the profile to the account "Local Cloud"; the program signs in by itself
# and synchronises. Then one note archive goes missing from the cloud and
# its notes listing answers 500: Sync All must not say "Synced" while the
# archive is missing; the next Sync All sends it again and says "Synced".
# Pictures and a log go to the folder given (default /tmp/listing).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3, curl and openssl.
set -e
out="${1:-/tmp/listing}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt"
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
. "$tools/drive_fake_service.sh"
fake_example_binding
refusal="$files.refuse"
export FAKE_REFUSE_NOTES_LISTING="$refusal"
notes="$files/apps/托瓦笔记/example/notes"
fake_service_start false "$files" "$profile"
fake_one_copy

cat > "$work/steps.sh" <<STEPS
set -e
. "$tools/drive_common.sh"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
crop() {
  convert "$out/\$1.png" -crop 460x34+\$((X + WIDTH - 460))+\$((Y + HEIGHT - 34)) +repage -scale 200% "$out/\$1-box.png"
}
# Measured on a 1280x900 screen, where openbox places the main window at
# the same spot each run.
syncall() { xdotool mousemove 1027 94 click 1; }
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
drive_main_window activate
sleep 14
shot 1-signed-in 0; crop 1-signed-in
lost=\$(ls "$notes" | head -1)
cp "$notes/\$lost" "$work/lost.znf"
rm "$notes/\$lost"
touch "$refusal"
echo "lost: \$lost" >> "$out/log.txt"
syncall; sleep 8
shot 2-first-sync-all 0; crop 2-first-sync-all
if [ -f "$notes/\$lost" ]; then echo "after the first Sync All: archive back" >> "$out/log.txt"; else echo "after the first Sync All: archive missing" >> "$out/log.txt"; fi
syncall; sleep 8
shot 3-second-sync-all 0; crop 3-second-sync-all
if cmp -s "$notes/\$lost" "$work/lost.znf"; then echo "after the second Sync All: archive back, same bytes" >> "$out/log.txt"; else echo "after the second Sync All: archive missing" >> "$out/log.txt"; fi
kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "app.log, listing and archives:" >> "$out/log.txt"
grep -E "notes listing|archive|Sync|cloud not answering" "$work/app.log" | head -40 >> "$out/log.txt" || true
rm -rf "$files" "$profile" "$refusal"
cat "$out/log.txt"
echo "pictures in $out"
