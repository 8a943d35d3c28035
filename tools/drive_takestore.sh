#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through Take the Cloud's Store on a second store,
# against tools/fake_cloud_service.py on 127.0.0.1. Copy A publishes its
# store "work" (its root id in the profile). Copy D holds its own store
# "work" (a note "D's own line" in it) beside its example store; signed in,
# D is asked about /example (Not Now) and /work: Take the Cloud's Store.
# The tree must then show D's example, the cloud's work and D's own store
# set aside in work-local, and so again after a restart. Last, Tools >
# Preference > NoteStore Setting > Add Cloud Storage > Local Cloud > Apply
# asks about /example again: the question must come up in front of the
# Preference window, with the keyboard in it (Escape answers Not Now).
# Pictures and a log go to the folder given (default /tmp/tolvarnote-takestore).
# With "first" as the second argument, D's own work is its default and first
# store and keeps the example's name, "Example Notes", as the cloud's work
# has it: D is asked about /work first (Take the Cloud's Store), then about
# /example (Not Now). The cloud's work must then stand first in the tree and
# be the default store, and D's store set aside show "(work-local)" after
# its name, at once and after a restart; the Preference steps are left out.
# Needs a build in build/, xvfb-run, openbox, xdotool,
# ImageMagick's import, python3, curl and openssl.
set -e
out="${1:-/tmp/tolvarnote-takestore}"
mode="${2:-}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt"
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
files=$(mktemp -d)
profile="$files.profile.json"
prefix=$(mktemp -d)
cmake --install "$build" --prefix "$prefix" >/dev/null
zip="$prefix/share/tolvarnote/assets/example.zip"
. "$tools/drive_common.sh"
homes=$(mktemp -d)
dataA="$homes/A/.local/share/TolvarNote"
dataD="$homes/D/.local/share/TolvarNote"
drive_unpack_example "$zip" "$dataA/work" workA synced
drive_unpack_example "$zip" "$dataD/work" workD
drive_unpack_example "$zip" "$dataD/example" exampleD
python3 - "$dataD/work/index.zns" "$mode" <<'PY'
import sqlite3, sys, uuid
db = sqlite3.connect(sys.argv[1])
category = db.execute("SELECT uid FROM category WHERE name='Ideas'").fetchone()[0]
db.execute("INSERT INTO note (uid, title, content, contenttype, categoryId, noteflag) VALUES (?, ?, ?, 0, ?, 0)",
           (uuid.uuid4().hex[:6] + "-" + str(uuid.uuid4())[9:], "D's own line", "<p>typed on D</p>", category))
if sys.argv[2] != "first":
    db.execute("UPDATE setting SET value='My Work' WHERE key='root_name'")
db.commit()
PY
rootA=$(python3 -c "import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT value FROM setting WHERE key='root_id'\").fetchone()[0])" "$dataA/work/index.zns")
account='{"providerType":"REST","provider":"BaiduPCS","token":"local-access","refreshToken":"local-refresh-token","secret":"s","uid":"777","name":"Local Cloud"}'
binding='"default":"Local Cloud","storagelist":["Local Cloud"]'
cat > "$profile" <<JSON
{"CloundStorage":[$account],
 "storeList":[{"folder":"/work","uid":"$rootA",$binding},
              {"folder":"/example","uid":"someone-elses-0000000000000000000",$binding}]}
JSON
for store in work example; do
  for sub in notes revisions snapshots attachments; do
    mkdir -p "$files/apps/托瓦笔记/$store/$sub"
  done
done
. "$tools/drive_fake_service.sh"
fake_service_start false "$files" "$profile"
for copy in A D; do
  mkdir -p "$homes/$copy/.config/TolvarNote" "$homes/$copy/xdg"
  chmod 700 "$homes/$copy/xdg"
done
fake_signed_in_settings "$dataA/work/index.zns" "$homes/A/.config/TolvarNote/Settings.ini"
fake_signed_in_settings "$dataD/example/index.zns" "$homes/D/.config/TolvarNote/Settings.ini"
if [ "$mode" = first ]; then
  fake_signed_in_settings "$dataD/work/index.zns" "$homes/D/.config/TolvarNote/Settings.ini"
  sed -i "s|^size=1|2\\\\storefile=$dataD/example/index.zns\nsize=2|" "$homes/D/.config/TolvarNote/Settings.ini"
else
  sed -i "s|^size=1|2\\\\storefile=$dataD/work/index.zns\nsize=2|" "$homes/D/.config/TolvarNote/Settings.ini"
fi

cat > "$work/steps.sh" <<STEPS
set -e
. "$tools/drive_common.sh"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
start() {
  HOME="$homes/\$1" XDG_RUNTIME_DIR="$homes/\$1/xdg" "$prefix/bin/tolvarnote" >>"$out/\$1.log" 2>&1 & pid=\$!
  sleep 15
}
stop() { kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true; sleep 1; }
# A publishes its store.
start A
shot 1-A-published 0
stop
if [ "$mode" = first ]; then
  # D: the question about /work first (Take the Cloud's Store), then about
  # /example (Not Now).
  start D
  shot 2-D-asked-work 0
  xdotool mousemove 483 557 click 1
  shot 3-D-asked-example 2
  xdotool key Escape
  shot 4-D-taken 8
  stop
  start D
  xdotool key Escape
  shot 5-D-restarted 2
  stop
  kill \$wm 2>/dev/null || true
  exit 0
fi
# D: the question about /example first, then about /work.
start D
shot 2-D-asked-example 0
xdotool key Escape
shot 3-D-asked-work 2
# Positions on a 1280x1024 screen, where openbox places the windows at the
# same spots each run: Take the Cloud's Store.
xdotool mousemove 483 557 click 1
shot 4-D-taken 8
stop
start D
xdotool key Escape
shot 5-D-restarted 2
# Tools > Preference > NoteStore Setting > Add Cloud Storage > Local Cloud > Apply.
xdotool mousemove 481 156 click 1; sleep 1.5
xdotool mousemove 538 207 click 1; sleep 2.5
xdotool mousemove 316 311 click 1; sleep 2
xdotool mousemove 515 272 click 1; sleep 2
xdotool mousemove 293 214 click 1; sleep 1
xdotool mousemove 883 817 click 1
shot 6-D-asked-over-preference 3
echo "active window: \$(xdotool getactivewindow getwindowname)" >> "$out/log.txt"
xdotool key Escape
shot 7-D-answered-by-keyboard 2
stop
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
{
  echo "D's stores (root id, root name, D's line):"
  for store in work work-local; do
    python3 - "$dataD/$store/index.zns" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(sys.argv[1].split("/")[-2], db.execute("SELECT value FROM setting WHERE key='root_id'").fetchone()[0],
      db.execute("SELECT value FROM setting WHERE key='root_name'").fetchone()[0],
      db.execute("SELECT title FROM note WHERE title = \"D's own line\"").fetchall())
PY
  done
  echo "A's root id: $rootA"
  echo "D's Settings.ini stores:"
  grep -E "storefile|defaultStoreFile" "$homes/D/.config/TolvarNote/Settings.ini"
  echo "D's log, the take:"
  grep -E "set aside|not downloaded|store left unbound" "$out/D.log" || true
} >> "$out/log.txt"
rm -rf "$files" "$profile" "$prefix" "$homes"
cat "$out/log.txt"
echo "pictures in $out"
