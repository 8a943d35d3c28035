#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb, two copies A and B of the store "example" at once,
# each in a home of its own, bound by the profile to the account "Local
# Cloud" of tools/fake_cloud_service.py on 127.0.0.1, through Network >
# Force Upload on a copy that is behind. A types a line into Apple pie and
# syncs; B, not synced since, types its own line into it and chooses Force
# Upload: the question says the cloud holds a version B has not taken.
# Escape cancels (nothing sent); Return takes them first (a round, B's line
# kept); then, B behind again, Replace Them uploads a full version numbered
# above the cloud's, which A takes at its next round with a line it had not
# sent yet. Last, with the cloud's summary cut short, Force Upload sends
# nothing and says so. The notes holding each line, the cloud's revisions and the
# status are logged after each step. Pictures, the program logs and a log
# go to the folder given (default /tmp/tolvarnote-forceupload). Display
# :DISPLAY_NUM (34 by default). Needs a build in build/, Xvfb, openbox,
# xdotool, ImageMagick's import, python3, sqlite3, unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-forceupload}"
fake_example_copies
revisions="$files/apps/托瓦笔记/example/revisions"

cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
work="$work" out="$out" revisions="$revisions"
drive_openbox
. "$tools/drive_copies_steps.sh"
. "$tools/drive_snapshot_helpers.sh"
# Which notes of copy \$1 hold TEXT \$2 in their archive.
where() {
  d="$work/\$1/.local/share/TolvarNote/example"
  found=""
  for f in "\$d"/notes/*.znf; do
    if unzip -p "\$f" index.htm 2>/dev/null | grep -q "\$2"; then
      found="\$found [\$(sqlite3 "\$d/index.zns" "select title from note where uid = '\$(basename "\$f" .znf)'")]"
    fi
  done
  log "  \$1 \"\$2\":\${found:- nowhere}"
}
state() {
  log "\$1"
  log "  cloud: \$(ls "\$revisions" | tr '\n' ' ')"
  log "  cloud summary: \$(cat "\$revisions/summary.json" 2>/dev/null)"
  for c in A B; do
    d="$work/\$c/.local/share/TolvarNote/example/index.zns"
    log "  \$c store_ver \$(sqlite3 "\$d" "select value from setting where key='store_ver'"), journal rows \$(sqlite3 "\$d" "select count(*) from history")"
  done
  for t in "Typed on A" "Typed on B" "Again on A" "Again on B" "Not sent by A"; do where A "\$t"; where B "\$t"; done
}
forceupload() { xdotool mousemove 418 94 click 1; sleep 0.7; shot "\$1" 0; xdotool mousemove 470 245 click 1; sleep 4; }
edit() { opennote "Apple"; typeline "\$1"; xdotool key ctrl+s; sleep 1; }

start A
shot 01-a-started 0
start B
shot 02-b-started 0
state "both started"

on A
edit "Typed on A"
syncall
shot 03-a-synced 0
on B
edit "Typed on B"
shot 04-b-typed 0
state "A published its line, B typed its own"

# Force Upload: the question; Escape cancels.
forceupload 05-b-network-menu
shot 06-b-question 0
xdotool key Escape
shot 07-b-cancelled 3
state "B: Force Upload, Escape"

# Again; Return takes the cloud's versions first.
on B
forceupload 08-b-network-menu
shot 09-b-question-again 0
xdotool key Return
sleep 10
shot 10-b-took-them-first 0
state "B: Force Upload, Return (Take Them First)"

# A takes B's round; then both type again, A publishes, B is behind again.
on A
syncall
on A
edit "Again on A"
syncall
on A
edit "Not sent by A"
on B
edit "Again on B"
forceupload 11-b-network-menu
shot 12-b-question-third 0
STEPS
cat >> "$work/steps.sh" <<'STEPS'
# Replace Them: the middle button, 316,159 from the question's corner.
q=$(xdotool search --onlyvisible --name '^Force Upload$' | head -1)
if [ -n "$q" ]; then
  eval "$(xdotool getwindowgeometry --shell "$q" | sed 's/^/Q/')"
  log "question window: $QX,$QY ${QWIDTH}x${QHEIGHT}"
  xdotool mousemove --sync $((QX + 316)) $((QY + 159))
  shot 13-b-replace-pointed 0.3
  xdotool click 1
else
  log "NO QUESTION"
fi
STEPS
cat >> "$work/steps.sh" <<STEPS
sleep 10
shot 14-b-replaced 0
state "B: Force Upload, Replace Them"
on A
syncall 10
shot 15-a-took-forced 0
on A
syncall 10
on B
syncall 10
shot 16-b-last-round 0
state "after A's and B's next rounds"

# The cloud's summary cut short (as a reply cut off would leave it): Force
# Upload sends nothing and says so.
cp "\$revisions/summary.json" "$work/summary.saved"
head -c 20 "$work/summary.saved" > "\$revisions/summary.json"
before=\$(ls "\$revisions" | tr '\n' ' ')
on B
forceupload 17-b-network-menu-cut
shot 18-b-summary-cut 2
state "B: Force Upload with the cloud's summary cut short (before: \$before)"
cp "$work/summary.saved" "\$revisions/summary.json"
grep -E "Sync failed|conflicting|storage holds newer|cloud version unknown|forced version" "$out/app-A.log" "$out/app-B.log" | head -20 >> "$out/log.txt" || true
kill \$pidA \$pidB 2>/dev/null || true
wait \$pidA \$pidB 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
display=":${DISPLAY_NUM:-34}"
Xvfb "$display" -screen 0 1280x900x24 -noreset >/dev/null 2>&1 & xvfb=$!
trap 'kill $fake $xvfb 2>/dev/null' EXIT
sleep 2
DISPLAY="$display" sh "$work/steps.sh"
cat "$out/log.txt"
echo "pictures in $out"
