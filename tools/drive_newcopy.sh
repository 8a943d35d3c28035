#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through the first round of a new copy of a store,
# against tools/fake_cloud_service.py on 127.0.0.1. A first copy of the
# store "example", bound by the profile to the account "Local Cloud",
# publishes its first full version at its first round and a patch after it
# at the next (a note added in between). Then a new copy of "example" on
# another folder, at its first version, is bound to the same cloud folder:
# its first round takes the full version and the patch, and the status box
# must say "Synced"; the note is in its database.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-newcopy).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3, curl and openssl.
set -e
out="${1:-/tmp/tolvarnote-newcopy}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/log.txt"
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
files=$(mktemp -d)
profile="$files.profile.json"
account='{"providerType":"REST","provider":"BaiduPCS","token":"local-access","refreshToken":"local-refresh-token","secret":"s","uid":"777","name":"Local Cloud"}'
cat > "$profile" <<JSON
{"CloundStorage":[$account],
 "storeList":[{"folder":"/example","uid":"","default":"Local Cloud","storagelist":["Local Cloud"]}]}
JSON
cloud="$files/apps/托瓦笔记/example"
for sub in notes revisions snapshots attachments; do
  mkdir -p "$cloud/$sub"
done
. "$tools/drive_fake_service.sh"
fake_service_start false "$files" "$profile"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

config="$work/home/.config/TolvarNote"
data="$work/home/.local/share/TolvarNote"
mkdir -p "$config"
for copy in first second; do
  drive_unpack_example "$work/prefix/share/tolvarnote/assets/example.zip" "$data/$copy/example" "$copy"
done

cat > "$work/steps.sh" <<STEPS
set -e
. "$tools/drive_common.sh"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
crop() {
  convert "$out/\$1.png" -crop 460x34+\$((X + WIDTH - 460))+\$((Y + HEIGHT - 34)) +repage -scale 200% "$out/\$1-box.png"
}
syncall() { xdotool mousemove 1027 94 click 1; }
start() {
  "$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
  drive_main_window activate
  sleep 14
}
stop() { kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true; }
settings() {
  {
    sed -n '/^\[Settings\]/,/^\$/p' "$work/app/Settings.ini" | sed '/^\$/d'
    echo "app.appAutoLogin=true"
    echo "app.lastUser=$user"
    echo "app.lastUserPasswd=$encoded"
    echo "app.defaultStoreFile=$data/\$1/example/index.zns"
    echo
    echo "[NoteStores]"
    echo "1\\\\storefile=$data/\$1/example/index.zns"
    echo "size=1"
    echo
    echo "[Service]"
    echo "loopbackNames=localhost"
  } > "$config/Settings.ini"
}

# The first copy publishes its first full version.
settings first
start
shot 1-first-copy 0; crop 1-first-copy
stop
ls "$cloud/revisions" >> "$out/log.txt"
# A note added to it (the store's triggers journal it), published as a patch.
python3 - "$data/first/example/index.zns" <<'PY'
import sqlite3, sys, uuid
db = sqlite3.connect(sys.argv[1])
category = db.execute("SELECT uid FROM category WHERE name='Ideas'").fetchone()[0]
db.execute("INSERT INTO note (uid, title, content, contenttype, categoryId, noteflag) VALUES (?, ?, ?, 0, ?, 0)",
           (uuid.uuid4().hex[:6] + "-" + str(uuid.uuid4())[9:], "Added on the first copy", "<p>from the first copy</p>", category))
db.commit()
PY
start
syncall; sleep 6
shot 2-first-copy-patch 0; crop 2-first-copy-patch
stop
echo "cloud after the first copy:" >> "$out/log.txt"
ls "$cloud/revisions" >> "$out/log.txt"

# The new copy, at its first version, on the same cloud folder.
settings second
start
shot 3-new-copy-first-round 2; crop 3-new-copy-first-round
syncall; sleep 6
shot 4-new-copy-second-round 0; crop 4-new-copy-second-round
stop
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "new copy: store_ver and the note:" >> "$out/log.txt"
python3 - "$data/second/example/index.zns" >> "$out/log.txt" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute("SELECT value FROM setting WHERE key='store_ver'").fetchone())
print(db.execute("SELECT title FROM note WHERE title='Added on the first copy'").fetchall())
PY
echo "app.log, sync:" >> "$out/log.txt"
grep -E "Sync|sync|chain|full version|patches end|last version" "$work/app.log" | head -60 >> "$out/log.txt" || true
cp "$work/app.log" "$out/app.log" 2>/dev/null || true
rm -rf "$files" "$profile"
cat "$out/log.txt"
echo "pictures in $out"
