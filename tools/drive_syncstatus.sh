#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix)
# under openbox on Xvfb through the sync status after Sync All, against
# tools/fake_cloud_service.py on 127.0.0.1. Two stores are open: "example",
# bound by the profile to the account "Local Cloud" (the fake provider keeps
# its files), and "local", bound to nothing. The program signs in by itself
# and synchronises; then Sync All. The status box must tell the round of the
# bound store ("Synced"), not the local store's "No Available Cloud
# Storage"; Sync All's tip points out the local store once. A second
# start with a profile that binds no store: Sync All says "No Available
# Cloud Storage", cut in its box and whole on hover.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-syncstatus).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3, curl and openssl.
set -e
out="${1:-/tmp/tolvarnote-syncstatus}"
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
cat > "$files.unbound.json" <<JSON
{"CloundStorage":[$account],"storeList":[]}
JSON
# The provider's application folder exists (its listing is the check), with
# the cloud folders of the bound store, as binding it makes them.
for sub in notes revisions snapshots attachments; do
  mkdir -p "$files/apps/托瓦笔记/example/$sub"
done
. "$tools/drive_fake_service.sh"
fake_service_start false "$files" "$profile"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# The installed program's settings and stores live in the home folder: two
# copies of the example store, each with a root id of its own.
config="$work/home/.config/TolvarNote"
data="$work/home/.local/share/TolvarNote"
mkdir -p "$config"
for store in example local; do
  drive_unpack_example "$work/prefix/share/tolvarnote/assets/example.zip" "$data/$store" "$store"
done
{
  sed -n '/^\[Settings\]/,/^$/p' "$work/app/Settings.ini" | sed '/^$/d'
  echo "app.appAutoLogin=true"
  echo "app.lastUser=$user"
  echo "app.lastUserPasswd=$encoded"
  echo "app.defaultStoreFile=$data/example/index.zns"
  echo
  echo "[NoteStores]"
  echo "1\\storefile=$data/example/index.zns"
  echo "2\\storefile=$data/local/index.zns"
  echo "size=2"
  echo
  echo "[Service]"
  echo "loopbackNames=localhost"
} > "$config/Settings.ini"
cp "$config/Settings.ini" "$out/Settings.ini"

# Replaces the profile the service keeps, as another copy of the program would.
cat > "$work/put.py" <<'PUT'
import io, sys, urllib.request, zipfile
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as z:
    z.write(sys.argv[2], "profile.json")
urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=buf.getvalue(), method="POST")).read()
PUT

cat > "$work/steps.sh" <<STEPS
set -e
. "$tools/drive_common.sh"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
# The right end of the status bar, where the sync box is, enlarged.
crop() {
  convert "$out/\$1.png" -crop 460x34+\$((X + WIDTH - 460))+\$((Y + HEIGHT - 34)) +repage -scale 200% "$out/\$1-box.png"
}
# Positions are measured on a 1280x900 screen, where openbox places the
# main window at the same spot each run.
syncall() { xdotool mousemove 1027 94 click 1; }
# Tool tips show in the active window: the tips of Sync All may have taken it.
hover() {
  xdotool windowactivate --sync \$win; sleep 0.5
  # A single click on the box does nothing; it puts the pointer there.
  xdotool mousemove \$((X + WIDTH - 120)) \$((Y + HEIGHT - 24)) click 1; sleep 0.5
  for step in 1 2 3 4 5; do
    xdotool mousemove \$((X + WIDTH - 120 + step * 4)) \$((Y + HEIGHT - 24)); sleep 0.2
  done
}
start() {
  "$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
  drive_main_window activate
  sleep 14
}
stop() { kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true; }

start
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
shot 1-signed-in 0; crop 1-signed-in
syncall
# The tip that points out the store without storage shows for 3 s.
shot 2-sync-all-tip 1
syncall; sleep 6
shot 2-sync-all 0; crop 2-sync-all
syncall; sleep 6
shot 3-sync-all-again 0; crop 3-sync-all-again
stop

# No store bound: the profile keeps the account, no binding.
python3 "$work/put.py" "http://127.0.0.1:$sport/znote/put.php?user=$user&passwd=$encoded" "$files.unbound.json"
start
syncall; sleep 5
shot 4-no-store-bound 0; crop 4-no-store-bound
sleep 4; hover; sleep 2.5
shot 5-no-store-bound-hover 0
convert "$out/5-no-store-bound-hover.png" -crop 560x90+\$((X + WIDTH - 560))+\$((Y + HEIGHT - 90)) +repage -scale 200% "$out/5-no-store-bound-hover-box.png"
stop
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "app.log, sync:" >> "$out/log.txt"
grep -E "Sync|sync|saveProfile|no storage|bound" "$work/app.log" | head -60 >> "$out/log.txt" || true
cp "$work/app.log" "$out/app.log" 2>/dev/null || true
echo "files the fake provider keeps:" >> "$out/log.txt"
find "$files" -type f | sed "s|$files||" | sort | head -20 >> "$out/log.txt"
rm -rf "$files" "$profile" "$files.unbound.json"
cat "$out/log.txt"
echo "pictures in $out"
