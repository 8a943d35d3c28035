#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through a round that takes a full version while
# another program holds the store's database open, against
# tools/fake_cloud_service.py on 127.0.0.1. The store "example" is bound by
# the profile to the account "Local Cloud", whose cloud folder holds a newer
# full version (version 30, a note "From the cloud"). A python process keeps
# the store's database open from before the program starts: the round that
# takes the full version fails, and the status box says why. Once that
# process has ended, Sync All takes the version and says "Synced".
# Pictures and a log go to the folder given (default /tmp/tolvarnote-inuse).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3, curl and openssl.
set -e
out="${1:-/tmp/tolvarnote-inuse}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt"
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
. "$tools/drive_fake_service.sh"
fake_example_binding
cloud="$files/apps/托瓦笔记/example"
fake_service_start false "$files" "$profile"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# The store, and the cloud's newer full version of it: the same database
# at version 30 with a note of its own.
config="$work/home/.config/TolvarNote"
data="$work/home/.local/share/TolvarNote"
mkdir -p "$config"
# A synced copy: no journal of changes of its own to replay over the cloud's.
drive_unpack_example "$work/prefix/share/tolvarnote/assets/example.zip" "$data/example" example synced
python3 - "$data/example" "$cloud/revisions" <<'PY'
import json, shutil, sqlite3, sys, zipfile
newer = sys.argv[2] + "/index.zns"
shutil.copy(sys.argv[1] + "/index.zns", newer)
db = sqlite3.connect(newer)
db.execute("UPDATE setting SET value='30' WHERE key='store_ver'")
db.execute("UPDATE note SET title='From the cloud' WHERE uid=(SELECT uid FROM note LIMIT 1)")
db.commit()
db.execute("PRAGMA journal_mode=DELETE")
db.close()
with zipfile.ZipFile(sys.argv[2] + "/30.zip", "w") as z:
    z.write(newer, "index.zns")
import os
os.remove(newer)
with open(sys.argv[2] + "/summary.json", "w") as f:
    json.dump({"datatime": 0, "lastVer": 30, "noteSum": 1, "verHistory": ["30"]}, f)
PY
for archive in "$data/example/notes/"*.znf; do
  cp "$archive" "$cloud/notes/"
done
fake_signed_in_settings "$data/example/index.zns" "$config/Settings.ini"

# Another program that holds the database open (and its write-ahead log
# with it) until it is told to end.
cat > "$work/holder.py" <<'HOLD'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.execute("SELECT count(*) FROM note").fetchall()
print("holding", flush=True)
while True:
    time.sleep(1)
HOLD

cat > "$work/steps.sh" <<STEPS
set -e
. "$tools/drive_common.sh"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
crop() {
  convert "$out/\$1.png" -crop 560x34+\$((X + WIDTH - 560))+\$((Y + HEIGHT - 34)) +repage -scale 200% "$out/\$1-box.png"
}
syncall() { xdotool mousemove 1027 94 click 1; }
# The whole text of the box shows in its tip.
hover() {
  xdotool windowactivate --sync \$win; sleep 0.5
  xdotool mousemove \$((X + WIDTH / 2)) \$((Y + HEIGHT / 2)); sleep 0.5
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove \$((X + WIDTH - 140 + step * 3)) \$((Y + HEIGHT - 25)); sleep 0.3
  done
}
python3 "$work/holder.py" "$data/example/index.zns" >>"$out/log.txt" 2>&1 & holder=\$!
sleep 1
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
drive_main_window activate
# Signed in by itself, the program synchronises: the full version is due.
sleep 16
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
shot 1-held-after-sign-in 0; crop 1-held-after-sign-in
syncall; sleep 8
shot 2-held-sync-all 0; crop 2-held-sync-all
sleep 4; hover; sleep 2.5
shot 2-held-sync-all-hover 0
convert "$out/2-held-sync-all-hover.png" -crop 700x120+\$((X + WIDTH - 700))+\$((Y + HEIGHT - 60)) +repage -scale 200% "$out/2-held-sync-all-hover-box.png"
kill \$holder; wait \$holder 2>/dev/null || true
syncall; sleep 10
shot 3-let-go-sync-all 0; crop 3-let-go-sync-all
kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "app.log, sync:" >> "$out/log.txt"
grep -E "in use|changeDBFile|Sync|last version|full" "$work/app.log" | head -40 >> "$out/log.txt" || true
cp "$work/app.log" "$out/app.log" 2>/dev/null || true
python3 - "$data/example/index.zns" >> "$out/log.txt" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print("store_ver:", db.execute("SELECT value FROM setting WHERE key='store_ver'").fetchone())
print("cloud note here:", db.execute("SELECT count(*) FROM note WHERE title='From the cloud'").fetchone())
PY
rm -rf "$files" "$profile"
cat "$out/log.txt"
echo "pictures in $out"
