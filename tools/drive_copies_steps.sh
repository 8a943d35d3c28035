# Sourced by the steps script of a drive of two copies (fake_two_copies) on
# the display, with work (the drive's folder) and out (the pictures' folder)
# set: the helpers every such drive uses. POSIX sh.

# shot NAME [WAIT]: after WAIT seconds (1 by default) a picture of the screen.
shot() { sleep "${2:-1}"; import -window root "$out/$1.png"; }
log() { echo "$*" >> "$out/log.txt"; }
# start COPY: the program of copy A or B; sets pidA or pidB and winA or winB.
start() {
  HOME="$work/$1" XDG_RUNTIME_DIR="$work/$1/xdg" "$work/prefix/bin/tolvarnote" >>"$out/app-$1.log" 2>&1 &
  p=$!
  # Its main window: the one named so that the other copy's is not.
  w=""
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    sleep 1
    w=$(xdotool search --onlyvisible --name '^TolvarNote$' 2>/dev/null | grep -vx "${winA:-none}" | grep -vx "${winB:-none}" | head -1)
    [ -z "$w" ] || break
  done
  if [ "$1" = A ]; then pidA=$p; winA=$w; else pidB=$p; winB=$w; fi
  log "$1: process $p, window $w"
  sleep 12
}
# on COPY: its window raised and active.
on() {
  if [ "$1" = A ]; then w=$winA; else w=$winB; fi
  xdotool windowactivate --sync $w; sleep 0.7
}
# quit COPY: Alt+F4 on its window; a program still running after it is
# killed (and logged). Clears winA or winB.
quit() {
  on $1
  xdotool key alt+F4; sleep 3
  if [ "$1" = A ]; then p=$pidA; else p=$pidB; fi
  if kill -0 $p 2>/dev/null; then log "$1 still running after Alt+F4"; kill $p; fi
  if [ "$1" = A ]; then winA=""; else winB=""; fi
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
syncall() { click 1042 94 "${1:-8}"; }
# The status box at the right end of the status bar, enlarged.
box() { convert "$out/$1.png" -crop 330x34+880+788 +repage -scale 200% "$out/$1-status.png"; }
# The category Getting Started, then its note "Welcome to TolvarNote", made
# current.
welcome() { click 190 200 1.5; click 460 179 1.5; }
# Attachment box, its menu, Browse; the file's path typed into the dialog.
attach() {
  xdotool mousemove 1100 650 click 3; sleep 1
  click 1150 688 2
  xdotool type --delay 20 "$1"; xdotool key Return; sleep 2
}
