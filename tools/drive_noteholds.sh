# Functions a drive's steps source to read what copy A's store holds, with
# $work (the drive's folder, A's home under it), $dbA (A's database) and a
# log function set.

# The text of A's note of uid $1, without markup, on one line.
text() {
  f="$work/A/.local/share/TolvarNote/example/notes/$1.znf"
  if [ -f "$f" ]; then unzip -p "$f" index.htm 2>/dev/null; else sqlite3 "$dbA" "select content from note where uid = '$1'"; fi \
    | sed 's/<[^>]*>/ /g; s/&nbsp;/ /g' | tr -s ' \n' '  '
}
# The text of A's note titled $1.
body() { text "$(sqlite3 "$dbA" "select uid from note where title = '$1' and noteflag != 1 limit 1")"; }
# Whether the note, whatever its title, whose text holds the word $1 holds
# the words $2 in that order, one space apart.
holdsword() {
  found=""
  for uid in $(sqlite3 "$dbA" "select uid from note where noteflag != 1"); do
    case "$(text $uid)" in *"$1"*) found=$uid; break ;; esac
  done
  if [ -z "$found" ]; then log "no note of A holds \"$1\""; return; fi
  title=$(sqlite3 "$dbA" "select title from note where uid = '$found'")
  case "$(text $found)" in *"$2"*) log "\"$title\" holds \"$2\"" ;; *) log "\"$title\" does NOT hold \"$2\": $(text $found | tail -c 300)" ;; esac
  elsewhere "$title" "$2"
}
# How many conflicting copies A has, when it has any.
elsewhere() {
  n=$(sqlite3 "$dbA" "select count(*) from note where title like '%conflicting copy%' and noteflag != 1")
  [ "$n" = 0 ] || log "  A has $n conflicting copies"
}
