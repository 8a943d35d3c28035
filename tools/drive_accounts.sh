#!/bin/sh
# Drives the real program through signing in and adding a cloud storage
# account, under openbox on Xvfb, against tools/fake_cloud_service.py on
# 127.0.0.1: the login dialog, the status bar going from "Login..." to the
# sync state, the cloud storage tab with the provider's page, the account
# listed after completion, Add to Store, the statistics dialog, the Network
# menu and the account information tab.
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
. "$tools/drive_common.sh"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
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
# Positions below are measured on a 1280x900 screen, from the window's
# top left corner (openbox places it at the same spot each run), or from
# the left edge of the centre tabs, which moves with the width the category
# tree takes (it changes as the tab's contents do): the first non-white
# pixel right of the tree's blank area.
at() { xdotool mousemove \$((X + \$1)) \$((Y + \$2)); }
measure() {
  edge=\$(import -window root png:- | convert - -crop 1280x1+0+\$((Y + 530)) txt:- \
    | awk -F'[,:]' -v from=\$((X + 100)) 'NR > 1 && \$1 > from && \$0 !~ /#FFFFFF/ { print \$1; exit }')
  echo "centre tabs from x=\$edge" >> "$out/log.txt"
}
# The network box (signed in) opens the cloud storage tab.
at \$((WIDTH - 276)) \$((HEIGHT - 25)); xdotool click --repeat 2 --delay 80 1
sleep 2
import -window root "$out/4-cloud-storage-tab.png"
# New > BaiduPCS: the fake provider's authorisation page.
at 858 138; xdotool click 1
sleep 1
import -window root "$out/5-provider-menu.png"
at 906 166; xdotool click 1
sleep 3
import -window root "$out/6-provider-page.png"
# Allow: back through the callback, the access token, the service's
# completion page; the account is listed and the local completion page shown.
measure; xdotool mousemove \$((edge + 73)) \$((Y + 403)); xdotool click 1
sleep 4
import -window root "$out/7-account-added.png"
# Right click on the account > Add to Store > the example store.
measure; xdotool mousemove \$((edge + 51)) \$((Y + 125)); xdotool click 1; sleep 0.5; xdotool click 3
sleep 1
xdotool key Down Right
sleep 1
import -window root "$out/8-add-to-store.png"
xdotool key Return
sleep 3
# The sync indicator opens the statistics dialog.
at \$((WIDTH - 119)) \$((HEIGHT - 25)); xdotool click --repeat 2 --delay 80 1
sleep 2
import -window root "$out/9-statistics.png"
xdotool key Escape
sleep 0.5
# Network > Account Info: the store added above is listed as loaded.
at 337 24; xdotool click 1
sleep 1
import -window root "$out/10-network-menu.png"
at 389 100; xdotool click 1
sleep 2
import -window root "$out/11-account-info.png"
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
