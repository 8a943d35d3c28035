#!/bin/sh
# Drives the real program through removing a cloud storage account that a
# store is bound to, under openbox on Xvfb, against
# tools/fake_cloud_service.py on 127.0.0.1. The service starts with a profile
# holding the account "Local Cloud" bound to the example store: sign in, the
# store's settings list the storage, the Cloud Storage tab deletes the
# account, Sync All, the store's settings list nothing, and the profile the
# service keeps holds neither the account nor the binding. Then the service
# is given a profile of an older run that binds the store to an account it
# no longer has ("Gone Cloud") beside "Local Cloud"; the next start drops
# the stale binding and keeps the other.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-removeaccount).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3, curl and openssl.
set -e
out="${1:-/tmp/tolvarnote-removeaccount}"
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
cat > "$files.older.json" <<JSON
{"CloundStorage":[$account],
 "storeList":[{"folder":"/example","uid":"","default":"Gone Cloud","storagelist":["Gone Cloud","Local Cloud"]}]}
JSON
. "$tools/drive_fake_service.sh"
fake_service_start false "$files" "$profile"

# The profile the service keeps, as JSON text.
cat > "$work/profile.sh" <<PROFILE
curl -s "http://127.0.0.1:$sport/znote/get.php?user=$user&passwd=$encoded" -o "$work/profile.zip"
python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("profile.json").decode())' "$work/profile.zip"
PROFILE
# Replaces it, as another copy of the program would.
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
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
# Positions are measured on a 1280x900 screen, where openbox places the
# main window and the preference window at the same spots each run.
store_settings() {
  xdotool mousemove 465 94 click 1
  sleep 1
  xdotool mousemove 522 145 click 1
  sleep 3
  xdotool mousemove 316 249 click 1
  sleep 2
  import -window root "\$1"
  xdotool mousemove 1000 751 click 1
  sleep 1
}
./tolvarnote >"$work/app.log" 2>&1 & pid=\$!
xdotool search --sync --onlyvisible --name '^TolvarNote\$' >/dev/null
sleep 10
xdotool type --delay 30 "$user"
xdotool key Tab
xdotool type --delay 30 "$password"
xdotool key Return
sleep 3
xdotool key Return
sleep 8
import -window root "$out/1-signed-in.png"
store_settings "$out/2-store-bound.png"
# The network box opens the Cloud Storage tab; the account's menu > Delete.
xdotool mousemove 937 805 click --repeat 2 --delay 80 1
sleep 3
xdotool mousemove 421 200 click 1
sleep 0.5
xdotool click 3
sleep 1
import -window root "$out/3-account-menu.png"
xdotool mousemove 489 334 click 1
sleep 3
import -window root "$out/4-account-removed.png"
xdotool mousemove 1027 94 click 1
sleep 4
import -window root "$out/5-synced-after-removal.png"
store_settings "$out/6-store-unbound.png"
echo "profile after the removal:" >> "$out/log.txt"
sh "$work/profile.sh" >> "$out/log.txt"
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true

# A profile of an older run: a binding to an account that is no more.
python3 "$work/put.py" "http://127.0.0.1:$sport/znote/put.php?user=$user&passwd=$encoded" "$files.older.json"
./tolvarnote >"$work/app2.log" 2>&1 & pid=\$!
xdotool search --sync --onlyvisible --name '^TolvarNote\$' >/dev/null
sleep 14
import -window root "$out/7-older-profile-signed-in.png"
store_settings "$out/8-older-profile-store.png"
xdotool mousemove 1027 94 click 1
sleep 4
import -window root "$out/9-older-profile-synced.png"
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
for log in app app2; do
  echo "$log.log, bindings and sync:" >> "$out/log.txt"
  grep -E "no longer|Sync failed|saveProfile|sign-in" "$work/$log.log" >> "$out/log.txt" || true
  cp "$work/$log.log" "$out/$log.log" 2>/dev/null || true
done
rm -rf "$files" "$profile" "$files.older.json"
cat "$out/log.txt"
echo "pictures in $out"
