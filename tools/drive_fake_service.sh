# Sourced by the drive_*.sh scripts: a copy of the built program in a
# temporary folder, and tools/fake_cloud_service.py on two free ports of
# 127.0.0.1 with the program's settings pointing at it.
#   fake_service_start FIRST_TIME_RUN [FILES [PROFILE]]
# sets work (the temporary folder, with app/, home/ and xdg/), user,
# password, encoded, sport, pport and fake (the service's process), and
# kills the service on exit. Needs tools set to the tools folder.

. "$tools/drive_common.sh"

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

fake_service_start() {
  drive_work_copy "$build" keep-example
  user=demo
  password=demo-pass
  # The encoded password as the program makes it: AES-128 of the
  # zero-padded password under MD5(user), hex up to the first zero byte.
  key=$(printf '%s' "$user" | openssl md5 -r | cut -c1-32)
  encoded=$(python3 -c "import sys; sys.stdout.buffer.write(sys.argv[1].encode().ljust(16, b'\0')[:16])" "$password" \
    | openssl enc -aes-128-ecb -K "$key" -nopad | od -An -v -tx1 | tr -d ' \n' | sed 's/\(\(..\)*\)00.*/\1/')
  sport=$(free_port)
  pport=$(free_port)
  python3 "$tools/fake_cloud_service.py" "$sport" "$pport" "$user" "$encoded" $2 $3 & fake=$!
  trap 'kill $fake 2>/dev/null' EXIT
  cat > "$work/app/Settings.ini" <<INI
[Settings]
app.firstTimeRun=$1
app.serviceUrl=http://127.0.0.1:$sport
baidu.oauthUrl=http://127.0.0.1:$pport
baidu.pcsUrl=http://127.0.0.1:$pport

[Service]
loopbackNames=localhost
INI
}

# fake_example_binding
#   Sets files (a new folder for the fake provider's files, with the cloud
#   folders of the store "example" made) and profile (a profile file beside
#   it that binds "example" to the fake provider's account "Local Cloud").
fake_example_binding() {
  files=$(mktemp -d)
  profile="$files.profile.json"
  account='{"providerType":"REST","provider":"BaiduPCS","token":"local-access","refreshToken":"local-refresh-token","secret":"s","uid":"777","name":"Local Cloud"}'
  cat > "$profile" <<JSON
{"CloundStorage":[$account],
 "storeList":[{"folder":"/example","uid":"","default":"Local Cloud","storagelist":["Local Cloud"]}]}
JSON
  for sub in notes revisions snapshots attachments; do
    mkdir -p "$files/apps/托瓦笔记/example/$sub"
  done
}

# fake_signed_in_settings STOREFILE TARGET
#   Writes TARGET, a Settings.ini made of the copied program's own settings
#   ($work/app/Settings.ini), signed in automatically as $user and with
#   STOREFILE the one, default store; the fake service is reached on
#   localhost.
fake_signed_in_settings() {
  {
    sed -n '/^\[Settings\]/,/^$/p' "$work/app/Settings.ini" | sed '/^$/d'
    echo "app.appAutoLogin=true"
    echo "app.lastUser=$user"
    echo "app.lastUserPasswd=$encoded"
    echo "app.defaultStoreFile=$1"
    echo
    echo "[NoteStores]"
    echo "1\\storefile=$1"
    echo "size=1"
    echo
    echo "[Service]"
    echo "loopbackNames=localhost"
  } > "$2"
}

# fake_two_copies
#   After fake_service_start with fake_example_binding: the program installed
#   in $work/prefix and two homes, $work/A and $work/B, signed in, each with
#   the store "example" as a synced copy holds it (no journal of changes to
#   send); B's is a copy of A's, as the second machine takes the first one's
#   store. Sets dataA and dataB, the two homes' data folders.
fake_two_copies() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  for copy in A B; do
    mkdir -p "$work/$copy/.config/TolvarNote" "$work/$copy/xdg"
    chmod 700 "$work/$copy/xdg"
  done
  dataA="$work/A/.local/share/TolvarNote"
  dataB="$work/B/.local/share/TolvarNote"
  drive_unpack_example "$work/prefix/share/tolvarnote/assets/example.zip" "$dataA/example" example synced
  mkdir -p "$dataB"
  cp -r "$dataA/example" "$dataB/example"
  for copy in A B; do
    fake_signed_in_settings "$work/$copy/.local/share/TolvarNote/example/index.zns" \
      "$work/$copy/.config/TolvarNote/Settings.ini"
  done
}

# fake_example_copies
#   fake_example_binding, the service started (not as a first run) with
#   those files and that profile, and fake_two_copies.
fake_example_copies() {
  fake_example_binding
  fake_service_start false "$files" "$profile"
  fake_two_copies
}

# fake_one_copy
#   After fake_service_start with fake_example_binding: the program
#   installed in $work/prefix and its home $work/home signed in, with the
#   store "example" unpacked in it as the default store. Sets config and
#   data, the home's settings and data folders.
fake_one_copy() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  config="$work/home/.config/TolvarNote"
  data="$work/home/.local/share/TolvarNote"
  mkdir -p "$config"
  drive_unpack_example "$work/prefix/share/tolvarnote/assets/example.zip" "$data/example" example
  fake_signed_in_settings "$data/example/index.zns" "$config/Settings.ini"
}

# fake_one_copy_on_small_disk
#   fake_example_binding, the service started (not as a first run), the
#   program installed in $work/prefix and its home $work/home signed in,
#   with the store "example" (as a synced copy holds it: no journal of
#   changes to send) the default store on a 16 MB disk of its own (a tmpfs,
#   which needs root), which a walk can fill up. Sets data, the home's data
#   folder (the disk), and unmounts it on exit.
fake_one_copy_on_small_disk() {
  fake_example_binding
  fake_service_start false "$files" "$profile"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  data="$work/home/.local/share/TolvarNote"
  mkdir -p "$data"
  mount -t tmpfs -o size=16m tmpfs "$data"
  trap 'kill $fake 2>/dev/null; umount "$data" 2>/dev/null' EXIT
  mkdir -p "$data/example"
  unzip -q "$work/prefix/share/tolvarnote/assets/example.zip" -d "$data/example"
  sqlite3 "$data/example/index.zns" "DELETE FROM history"
  mkdir -p "$work/home/.config/TolvarNote"
  fake_signed_in_settings "$data/example/index.zns" "$work/home/.config/TolvarNote/Settings.ini"
}

# fake_copies_steps [auto]
#   After fake_example_copies: starts $work/steps.sh, the steps of a drive
#   of the two copies on the display (openbox, the helpers of
#   drive_copies_steps.sh, dbA: copy A's database); the drive appends its
#   own steps. With auto, copy A syncs by itself every minute.
fake_copies_steps() {
  if [ "$1" = auto ]; then
    echo "app.autoSyncInterval=1" > "$work/interval"
    sed -i "/^\[Settings\]/r $work/interval" "$work/A/.config/TolvarNote/Settings.ini"
  fi
  cat > "$work/steps.sh" <<STEPS
. "$tools/drive_common.sh"
drive_openbox
work="$work" out="$out"
. "$tools/drive_copies_steps.sh"
dbA="$work/A/.local/share/TolvarNote/example/index.zns"
STEPS
}

# fake_copies_run DISPLAY SIZE
#   Ends $work/steps.sh by ending both copies and openbox, runs it on a new
#   Xvfb display of SIZE (WIDTHxHEIGHT), then prints the log. The display is
#   a free one (DISPLAY is no longer used: drives of several builds run at
#   once on one machine).
fake_copies_run() {
  cat >> "$work/steps.sh" <<'STEPS'
kill $pidA $pidB 2>/dev/null || true
wait $pidA $pidB 2>/dev/null || true
kill $wm 2>/dev/null || true
STEPS
  xvfb-run -a -s "-screen 0 $2x24" sh "$work/steps.sh" || true
  echo "work: $work files: $files" >> "$out/log.txt"
  cat "$out/log.txt"
  echo "pictures in $out"
}
