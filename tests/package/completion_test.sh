#!/bin/bash
# The bash completion, called as bash calls it, in a bash of its own without start-up files: it
# offers what --help lists, and media, drives and files where they go.
#
#   completion_test.sh INSTMENU COMPLETION-FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
instmenu=$(realpath "$1") completion=$(realpath "$2")

make_work_dir
mkdir -p "$work/disk1" "$work/disk2" "$work/my dir"
touch "$work/a.img" "$work/B.IMA" "$work/NOTES.TXT"
help_option_names "$instmenu" >"$work/options"
grep -- '^--' "$work/options" >"$work/long-options"
help_values "$instmenu" --video >"$work/video"
help_values "$instmenu" --dos >"$work/dos"
[ -s "$work/video" ] && [ -s "$work/dos" ] || fail "no values of --video or --dos in --help"

cd "$work"
env -i PATH="$PATH" HOME="$work" bash --norc --noprofile -s "$completion" "$here/lib.sh" <<'TEST'
set -euo pipefail
. "$2"
. "$1"
expect() {  # expect LINE [WORD] -- CANDIDATES...
  local line=$1 word=() got want
  shift
  if [ "$1" != -- ]; then word=("$1"); shift; fi
  shift
  got=$(complete_line "$line" "${word[@]}")
  want=$( [ $# -eq 0 ] || printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$got" = "$want" ] || fail "'$line': got [$(echo $got)], not [$(echo $want)]"
}
lines() { LC_ALL=C sort "$1"; }

complete -p instmenu | grep -q -- '-F ' || fail "instmenu is completed by no function"

# Options: every one of --help, and those alone.
expect 'instmenu --vi' -- --video
expect 'instmenu --video e' -- ega ega-cga ega-mono
expect 'instmenu --video=e' -- ega ega-cga ega-mono
expect 'instmenu --dos 3' -- 3.30
expect 'instmenu --head' -- --headless
[ "$(complete_line 'instmenu -')" = "$(lines options)" ] || fail "'-' does not give the options of --help"
[ "$(complete_line 'instmenu --')" = "$(lines long-options)" ] ||
  fail "'--' does not give the long options of --help"
[ "$(complete_line 'instmenu -A disk1 -C disk2 ')" = "$(lines options)" ] ||
  fail "an empty word after the drives does not give the options"
[ "$(complete_line 'instmenu --video ')" = "$(lines video)" ] ||
  fail "--video does not give the kinds of --help: $(complete_line 'instmenu --video ' | paste -sd' ')"
[ "$(complete_line 'instmenu --dos ')" = "$(lines dos)" ] || fail "--dos does not give the versions of --help"

# Media: directories and images, with a label or a + in front, as many as follow -A or -B.
expect 'instmenu -A ' -- 'my dir/' B.IMA a.img disk1/ disk2/
expect 'instmenu -A d' -- disk1/ disk2/
expect 'instmenu -A disk1 disk2 a' -- a.img
expect 'instmenu -B N' -- NOTES.TXT    # no image and no directory: any file
expect 'instmenu -A disk1 ZOLT2=' -- 'my dir/' disk1/ disk2/
expect 'instmenu -A +ZOLT2=di' -- disk1/ disk2/
expect 'instmenu -A +' -- '+my dir/' +B.IMA +a.img +disk1/ +disk2/
expect 'instmenu -A my\ d' 'my\ d' -- 'my dir/'
expect 'instmenu --drive-a disk1 -B disk2 --drive-b +d' -- +disk1/ +disk2/
# Fixed disks: directories and hard-disk images.
expect 'instmenu -A disk1 -C ' -- B.IMA a.img 'my dir/' disk1/ disk2/
expect 'instmenu --drive-c d' -- disk1/ disk2/
expect 'instmenu --drive e' -- E=
expect 'instmenu --drive E=d' -- disk1/ disk2/
# Files: @FILE for --keys, any file for --screen.
expect 'instmenu --keys @N' '@N' -- @NOTES.TXT
expect 'instmenu --keys @my' '@my' -- '@my\ dir/'
expect 'instmenu --keys {Enter}'  --
expect 'instmenu --screen N' -- NOTES.TXT
# Values that cannot be completed, and the program's arguments.
expect 'instmenu --set ' --
expect 'instmenu --capacity ' --
expect 'instmenu -A disk1 --headless d' --
expect 'instmenu -A disk1 -C disk2 -- ' -- /test
expect 'instmenu -A disk1 -C disk2 -- /test d' --
echo "ok: the completion offers what --help lists"
TEST
