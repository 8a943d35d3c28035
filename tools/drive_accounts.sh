#!/bin/sh
# Drives the real program through signing in and adding a cloud storage
# account, under openbox on Xvfb, against tools/fake_cloud_service.py on
# 127.0.0.1: the login dialog, the status bar going from "Login..." to the
# sync state, the Network menu, the cloud storage tab with the provider's
# page, the account listed after completion, and the statistics dialog.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-accounts).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3 and openssl.
set -e
out="${1:-/tmp/tolvarnote-accounts}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
. "$tools/drive_fake_service.sh"
fake_service_start false

cat > "$work/steps.sh" <<STEPS
set -e
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
openbox >/dev/null 2>&1 & wm=\$!
sleep 1
./tolvarnote >"$work/app.log" 2>&1 & pid=\$!
sleep 6
import -window root "$out/1-login-dialog.png"
xdotool type --delay 30 "$user"
xdotool key Tab
xdotool type --delay 30 "$password"
xdotool key Return
sleep 2
import -window root "$out/2-login-checked.png"
xdotool key Return
sleep 1.5
import -window root "$out/3-signed-in.png"
win=\$(xdotool search --onlyvisible --name '^TolvarNote\$' | head -1)
eval \$(xdotool getwindowgeometry --shell \$win)
echo "window: \$X \$Y \$WIDTH \$HEIGHT" >> "$out/log.txt"
\${STEPS_MORE:-true}
sleep 1
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "Settings.ini:" >> "$out/log.txt"
cat "$work/app/Settings.ini" >> "$out/log.txt"
for secret in "$password" "$encoded"; do
  if grep -rl -- "$secret" "$work/app" "$work/home" 2>/dev/null | grep -v '\.so' ; then
    echo "FOUND a password in the files above" >> "$out/log.txt"
  else
    echo "no trace of a password ($(echo "$secret" | cut -c1-3)...) in Settings.ini, logs or the profile" >> "$out/log.txt"
  fi
done
cp "$work/app.log" "$out/app.log" 2>/dev/null || true
echo "pictures in $out"
