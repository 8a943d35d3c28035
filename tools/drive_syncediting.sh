#!/bin/sh
# Drives the installed program under openbox on Xvfb (display $DISPLAY_NO,
# default :37), two copies A and B of the store "example" at once, each in a
# home of its own, bound to the account "Local Cloud" of
# tools/fake_cloud_service.py on 127.0.0.1, while A types in a note:
# 1. B makes a note and syncs; on A the note "Welcome to TolvarNote" is open
#    in its grid cell with a line typed; A clicks Sync All and types on at
#    once, then once more after the round.
# 2. The same with the note in a tab (Ctrl+Return).
# 3. A's automatic sync every minute (app.autoSyncInterval=1) while B
#    publishes a note and A types in the tab for over a minute.
# Each copy's notes and every word typed on A, found in A's note or not, go
# to the log. Pictures, the program logs and the log go to the folder given
# (default /tmp/tolvarnote-syncediting). Needs a build in build/, Xvfb,
# openbox, xdotool, ImageMagick's import, python3, sqlite3, unzip and
# openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-syncediting}"
fake_example_copies
fake_copies_steps auto

cat >> "$work/steps.sh" <<STEPS
# Copy \$1's note titles.
rows() {
  db="$work/\$1/.local/share/TolvarNote/example/index.zns"
  log "\$1 notes: \$(sqlite3 "\$db" "select ifnull(title, 'untitled') from note where noteflag != 1 order by 1" | tr '\n' ';')"
}
# Whether each word is in A's note "Welcome to TolvarNote".
found() {
  uid=\$(sqlite3 "\$dbA" "select uid from note where title like 'Welcome%' limit 1")
  body=\$(unzip -p "$work/A/.local/share/TolvarNote/example/notes/\$uid.znf" index.htm 2>/dev/null || true)
  for word in "\$@"; do
    case "\$body" in *"\$word"*) log "in A's note: \$word" ;; *) log "NOT in A's note: \$word" ;; esac
  done
}
# B makes a note named \$1 in its current category and syncs.
bnote() {
  on B
  xdotool key ctrl+n; sleep 3
  xdotool type --delay 40 "\$1"; sleep 1
  xdotool key ctrl+s; sleep 1
  xdotool key Escape; sleep 2
  syncall
}

start A
start B
on B
welcome
bnote "Made on B first"
shot 01-b-made 0

# A's line typed where the keyboard is, Sync All clicked, a word typed at
# once and one after the round; picture \$2; each word looked for.
typeround() {
  xdotool key ctrl+End; xdotool type --delay 30 " \${1}first"
  syncall 0
  xdotool type --delay 30 " \${1}during"
  sleep 8
  xdotool type --delay 30 " \${1}after"
  shot \$2 1
  box \$2
  xdotool key ctrl+s; sleep 1
  rows A
  found \${1}first \${1}during \${1}after
}

# 1. The grid cell.
on A
welcome
xdotool key Return; sleep 3
shot 02-a-cell-open 0
typeround cell 03-a-cell-after-round

# 2. The tab.
on B
bnote "Made on B second"
on A
xdotool key ctrl+Return; sleep 3
typeround tab 04-a-tab-after-round

# 3. The automatic sync, while A types in the tab for over a minute.
on B
bnote "Made on B third"
on A
xdotool key ctrl+End
words=""
for i in \$(seq 1 40); do
  xdotool type --delay 60 " auto\$i"; words="\$words auto\$i"
  sleep 1
done
shot 05-a-tab-after-automatic-sync 1
box 05-a-tab-after-automatic-sync
xdotool key ctrl+s; sleep 1
rows A
found \$words
grep -c "patchHistory" "$out/app-A.log" | sed 's/^/patches replayed on A: /' >> "$out/log.txt" || true
STEPS
fake_copies_run "${DISPLAY_NO:-:37}" 1280x900
