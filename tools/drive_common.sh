# Sourced by the drive_*.sh scripts, and again by the steps script each of
# them runs under xvfb-run (by its absolute path): the start-up every drive
# repeats. POSIX sh; the functions set the variables they name.

# drive_copy_app FROM TO [keep-example]
#   A copy of the built program's folder FROM at TO without its settings, so
#   it starts as on a first run, and without the example store unless
#   keep-example is given.
drive_copy_app() {
  cp -r "$1" "$2"
  rm -f "$2/Settings.ini"
  if [ "$3" != keep-example ]; then
    rm -rf "$2/example"
  fi
}

# drive_make_home HOME XDG
#   An empty home and a private runtime folder.
drive_make_home() {
  mkdir -p "$1" "$2"
  chmod 700 "$2"
}

# drive_work_copy BUILD [keep-example]
#   Sets work, a new temporary folder holding app/ (drive_copy_app of
#   BUILD/app), home/ and xdg/.
drive_work_copy() {
  work=$(mktemp -d)
  drive_copy_app "$1/app" "$work/app" "$2"
  drive_make_home "$work/home" "$work/xdg"
}

# drive_installed_copy BUILD
#   Sets work, a new temporary folder holding prefix/ (BUILD installed there
#   with cmake --install), home/ and xdg/, and ini, the Settings.ini of that
#   home, which names the theme $THEME (graphite by default).
drive_installed_copy() {
  work=$(mktemp -d)
  cmake --install "$1" --prefix "$work/prefix" >/dev/null
  drive_make_home "$work/home" "$work/xdg"
  mkdir -p "$work/home/.config/TolvarNote"
  ini="$work/home/.config/TolvarNote/Settings.ini"
  printf '[Settings]\napp.theme=%s\n' "${THEME:-graphite}" > "$ini"
}

# drive_out DIR
#   Sets out to DIR, made if missing, as an absolute path.
drive_out() {
  mkdir -p "$1"
  out=$(cd "$1" && pwd)
}

# drive_out_clean DIR
#   drive_out DIR, without the log, the pictures and the program logs an
#   earlier drive left in it.
drive_out_clean() {
  drive_out "$1"
  rm -f "$out/log.txt" "$out"/*.png "$out"/app-*.log
}

# drive_unpack_example ZIP FOLDER NAME [synced]
#   The example store package ZIP unpacked into FOLDER (made if missing)
#   with a root id of its own, NAME-<random hex>, so that each copy is a
#   store of its own; given as the program gives the example it unpacks one:
#   the categories and notes under the old root move under the new one. With
#   synced, its journal is emptied: a copy that has synced has no changes of
#   its own to send. A second copy of that store, on another machine, is a
#   copy of FOLDER: the same store, root id and all, as the cloud gives it.
drive_unpack_example() {
  mkdir -p "$2"
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import sqlite3, sys, uuid, zipfile
zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])
db = sqlite3.connect(sys.argv[2] + "/index.zns")
old = db.execute("SELECT value FROM setting WHERE key='root_id'").fetchone()[0]
new = sys.argv[3] + "-" + uuid.uuid4().hex
db.execute("UPDATE setting SET value=? WHERE key='root_id'", (new,))
db.execute("UPDATE category SET parentUid=? WHERE parentUid=?", (new, old))
db.execute("UPDATE note SET categoryId=? WHERE categoryId=?", (new, old))
if sys.argv[4] == "synced":
    db.execute("DELETE FROM history")
db.commit()
PY
}

# drive_tmpfs_work_copy BUILD
#   Sets work, a new temporary folder whose disk/ is a 200 MB tmpfs (taken
#   down when the script ends) holding app/ (drive_copy_app of BUILD/app),
#   beside home/ and xdg/. Needs root.
drive_tmpfs_work_copy() {
  work=$(mktemp -d)
  mkdir -p "$work/disk"
  mount -t tmpfs -o size=200m tmpfs "$work/disk"
  trap 'umount "$work/disk" 2>/dev/null || true' EXIT
  drive_copy_app "$1/app" "$work/disk/app"
  drive_make_home "$work/home" "$work/xdg"
}

# drive_xvfb NUMBER
#   Starts Xvfb (1280x1024, -noreset) on display :$DISPLAY_NUM, :NUMBER when
#   DISPLAY_NUM is not set, taken down when the script ends, and gives it two
#   seconds; sets display to that display's name.
drive_xvfb() {
  display=":${DISPLAY_NUM:-$1}"
  Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 & drive_xvfb_pid=$!
  trap 'kill $drive_xvfb_pid 2>/dev/null || true' EXIT
  sleep 2
}

# drive_run_steps
#   Runs $work/steps.sh on a new Xvfb display, then prints where the
#   program's log is and the steps' own log, $out/log.txt.
drive_run_steps() {
  rm -f "$out/log.txt"
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
  echo "log of the program: $work/app.log"
  cat "$out/log.txt"
}

# The rest runs on the display, in the steps script.

# drive_openbox
#   Starts openbox and gives it a second; sets wm to its process.
# shellcheck disable=SC2034 # wm is for the steps script
drive_openbox() {
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
}

# drive_tmpfs_begin WORK
#   The start of a steps script that drives the copy drive_tmpfs_work_copy
#   made (WORK is its work folder): app set to WORK/disk/app, which becomes
#   the current folder, HOME and XDG_RUNTIME_DIR of WORK, and openbox.
# shellcheck disable=SC2034 # app is for the steps script
drive_tmpfs_begin() {
  app="$1/disk/app"
  cd "$app" || return
  export HOME="$1/home" XDG_RUNTIME_DIR="$1/xdg"
  drive_openbox
}

# drive_open_found WORD
#   In the main window (X and Y from drive_main_window): WORD typed into the
#   search box, Down into the list of notes it offers, Return opens the
#   first in its tab; then two seconds.
drive_open_found() {
  xdotool mousemove $((X + 575)) $((Y + 82)) click 1
  xdotool type --delay 60 "$1"
  sleep 1
  xdotool key Down
  sleep 0.3
  xdotool key Return
  sleep 2
}

# drive_start LOG WAIT AFTER [AFTER2]
#   Starts ./tolvarnote with its output appended to LOG and sets pid. A
#   start without an account asks for a sign-in: after WAIT seconds Escape
#   declines it, then AFTER seconds pass. With AFTER2 a second Escape follows
#   (a first start may show the example store's previews before the sign-in),
#   then AFTER2 seconds.
# shellcheck disable=SC2034 # pid is for the steps script
drive_start() {
  ./tolvarnote >>"$1" 2>&1 & pid=$!
  sleep "$2"
  xdotool key Escape
  sleep "$3"
  if [ -n "$4" ]; then
    xdotool key Escape
    sleep "$4"
  fi
}

# drive_main_window [activate]
#   Waits for the main window and sets win and, from its geometry, X, Y,
#   WIDTH and HEIGHT (and SCREEN). With activate it is raised first.
drive_main_window() {
  win=$(xdotool search --sync --onlyvisible --name '^TolvarNote$' | head -1)
  if [ "$1" = activate ]; then
    xdotool windowactivate --sync "$win"
  fi
  eval "$(xdotool getwindowgeometry --shell "$win")"
}

# drive_installed_begin WORK OUT [gdb]
#   The start of a steps script that drives an installed copy made by
#   drive_installed_copy (WORK is its work folder): HOME and XDG_RUNTIME_DIR
#   of WORK, openbox, WORK/prefix/bin/tolvarnote started (under gdb with
#   gdb, a crash's stack in the log) with its output in WORK/app.log, setting
#   pid; after 8 seconds Escape declines the first start's sign-in and, 3
#   seconds on, the example store's previews; then the main window is
#   waited for and raised (drive_main_window activate). Defines the helpers
#   shot NAME [WAIT] (after WAIT seconds, 1 by default, a picture of the
#   screen as OUT/NAME.png), at DX DY (the pointer to DX,DY of the main
#   window) and click DX DY [BUTTON] (at, then a click).
drive_installed_begin() {
  export HOME="$1/home" XDG_RUNTIME_DIR="$1/xdg"
  drive_shots="$2"
  shot() { sleep "${2:-1}"; import -window root "$drive_shots/$1.png"; }
  at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)); sleep 0.3; }
  click() { at "$1" "$2"; xdotool click "${3:-1}"; }
  drive_openbox
  if [ "$3" = gdb ]; then
    gdb -q -batch -ex run -ex bt --args "$1/prefix/bin/tolvarnote" >"$1/app.log" 2>&1 & pid=$!
  else
    "$1/prefix/bin/tolvarnote" >"$1/app.log" 2>&1 & pid=$!
  fi
  sleep 8
  xdotool key Escape; sleep 3
  xdotool key Escape; sleep 1
  drive_main_window activate
}

# drive_travel_script SECONDS
#   In the steps script after drive_installed_begin: Tools > Script Editor
#   gives the example store's category Travel a script that runs SECONDS s
#   for every note put into it (approved here, as the category's page would),
#   then Travel is chosen. RUN_X, RUN_Y: the editor's Run button.
drive_travel_script() {
  at 417 23; sleep 1.2
  click 474 52; sleep 2
  click 600 300
  xdotool type --delay 5 "var s = tolvarnotestore['default']; var r = s.getRootCategory(); var t = '(function(c){ var e = Date.now() + $(($1 * 1000)); while (Date.now() < e) {} })'; for (var i = 0; i < r.getChildNum(); ++i) { var c = r.getChild(i); if (c.getName() == 'Travel') { c.setScript(t); s.approveScript(t); } }"
  click "${RUN_X:-471}" "${RUN_Y:-98}"
  shot 01-script-set 1
  click 306 57; sleep 1
  click 88 180; sleep 1
}

# drive_import_folder SOURCES LOG
#   File > Import From FileSystem from the main window; in the dialog
#   Remain Folder Structure is unchecked and Folder lists the folder
#   SOURCES. Sets IX, IY, IWIDTH and IHEIGHT to the dialog's geometry and
#   writes it to LOG. KEEPX, KEEPY, FOLDERX, FOLDERY: the check box and the
#   Folder button in the dialog.
drive_import_folder() {
  xdotool windowactivate --sync "$win"
  at 248 23; sleep 1.5
  click 353 273; sleep 3
  imp=$(xdotool search --sync --onlyvisible --name '^Import From Filesystem$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$imp" | sed 's/^/I/')"
  echo "import dialog $imp: $IX,$IY ${IWIDTH}x${IHEIGHT}" >> "$2"
  xdotool mousemove --sync $((IX + ${KEEPX:-38})) $((IY + ${KEEPY:-102})); sleep 0.3; xdotool click 1; sleep 0.5
  xdotool mousemove --sync $((IX + ${FOLDERX:-291})) $((IY + ${FOLDERY:-21})); sleep 0.3; xdotool click 1; sleep 3
  xdotool key ctrl+a; xdotool type --delay 20 "$1"; sleep 0.5; xdotool key Return; sleep 2
}

# drive_stop
#   Ends the program started by drive_start and the window manager.
drive_stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
}

# drive_edit_first TEXT
#   In the steps script after drive_installed_begin: Travel chosen, its first
#   note opened in the grid's cell editor and TEXT typed on a new line at its
#   end.
drive_edit_first() {
  click 88 180; sleep 1.5
  at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
  click 400 260; sleep 0.5
  xdotool key ctrl+End Return
  xdotool type --delay 30 "$1"
  sleep 0.5
}

# drive_installed_run BUILD OUT
#   One run of a drive on a fresh installed copy of BUILD (drive_installed_copy),
#   its example store as a first start leaves it: the steps read from
#   standard input run after drive_installed_begin, with Travel chosen in the
#   tree, then drive_stop, all under xvfb-run. The steps may call log TEXT (a
#   line in OUT/log.txt). The run's example store folder is appended to
#   stores. Needs common, the path of this file, as the drive scripts set it.
drive_installed_run() {
  drive_installed_copy "$1"
  stores="$stores $work/home/.local/share/TolvarNote/example"
  {
    echo ". \"$common\""
    echo "drive_installed_begin \"$work\" \"$2\""
    echo "log() { echo \"\$*\" >> \"$2/log.txt\"; }"
    echo "click 88 180; sleep 1.5"
    cat
    echo "drive_stop"
  } > "$work/steps.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
}
