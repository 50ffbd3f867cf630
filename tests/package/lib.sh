# Helpers of the tests of what is installed: the manual page, the completion, the package.
# Sourced by the test scripts, which run with set -euo pipefail.

# Exit status that ctest reports as a skipped test.
readonly SKIPPED=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip_without() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit $SKIPPED; }
  done
}

# A fresh temporary directory in $work, removed when the test ends.
make_work_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/instmenu-test.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# The options of `instmenu --help`, one form a line, each with its value name if it takes one:
# "-A MEDIUM", "--drive-a MEDIUM", "--headless". Sorted.
help_options() {
  "$1" --help | awk '
    /^Options:/ { on = 1; next }
    /^[^ ]/ { on = 0 }
    on && /^  -/ {
      sub(/^  /, "")
      split($0, spec, /  +/)          # the option, then its description after two blanks or more
      n = split(spec[1], w, " ")
      value = (n > 1 && w[2] != "..." && w[2] != "REQUIRED") ? " " w[2] : ""
      m = split(w[1], names, ",")
      for (i = 1; i <= m; i++) print names[i] value
    }' | LC_ALL=C sort
}

# The option names alone.
help_option_names() {
  help_options "$1" | cut -d' ' -f1
}

# The words of the help line of OPTION that lists its values: "vga, mcga, ... (default vga)".
help_values() {
  "$1" --help | awk -v option="$2" '$1 == option { $1 = ""; $2 = ""; print; exit }' |
    sed -e 's/([^)]*)//g' -e 's/,/ /g' | tr -s ' ' '\n' | sed '/^$/d' | LC_ALL=C sort
}

# The options of the OPTIONS section of a manual page in the same form as help_options: the tag
# of each .TP there, as in "\fB\-A\fR, \fB\-\-drive\-a\fR \fIMEDIUM\fR...".
man_options() {
  awk '/^\.SH / { on = ($2 == "OPTIONS"); next }
       on && previous == ".TP" { print }
       { previous = $0 }' "$1" |
    sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\.\.\.$//' |
    awk '{
      n = split($0, w, /,? /)
      value = ""
      for (i = 1; i <= n; i++) if (w[i] !~ /^-/) value = " " w[i]
      for (i = 1; i <= n; i++) if (w[i] ~ /^-/) print w[i] value
    }' | LC_ALL=C sort
}

# What the headless run of the sample's key script prints at its end.
sample_closing_messages() {
  printf '\nZOLT 4.0 is installed.  Type ZOLT to start it.\n'
  printf '\nWelcome to ZOLT!  README.DOC in the ZOLT directory has the latest news,\n'
  printf 'and TUTORIAL.DOC takes you from 0%% to 100%% in one afternoon.\n'
  printf '\nCONFIG.SYS now loads the ZOLT graphics driver stub.  Restart your\n'
  printf 'computer before you start ZOLT.\n\n\n'
}

# Checks drive C: after a whole first installation of the sample in SAMPLE-DIR, whose closing
# messages are in OUTPUT-FILE.
expect_first_install() {
  local c=$1 sample=$2 output=$3
  diff -u <(sample_closing_messages) "$output" || fail "the closing messages differ"
  cmp "$sample/disk1/ZOLT.EXE" "$c/ZOLT/ZOLT.EXE" || fail "ZOLT.EXE is not the sample's"
  cmp "$sample/disk3/tutorial.txt" "$c/ZOLT/TUTORIAL.DOC" || fail "TUTORIAL.DOC is not the sample's"
  cmp "$sample/disk2/demo2.zlt" "$c/ZOLT/SAMPLES/DEMO2.ZLT" || fail "SAMPLES\\DEMO2.ZLT is missing"
  cmp <(printf 'files=30\r\nbuffers=20\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n') "$c/CONFIG.SYS" ||
    fail "CONFIG.SYS was not changed"
  [ -s "$c/ZOLT/WHATDONE" ] || fail "no completion file"
  [ ! -e "$c/.instmenu-staging" ] || fail "a staging directory is left"
}

# Runs one completion of LINE (the command line up to the cursor) in this bash and prints the
# candidates one a line, sorted. WORD is the part of the last word that bash hands to the
# function as $2, after its last word break; by default what follows the last = or :, which is
# what bash gives for the words these tests use.
complete_line() {
  local line=$1 word=${1##*[[:blank:]]}
  word=${2-${word##*[=:]}}
  local spec function
  spec=$(complete -p instmenu) || fail "no completion for instmenu"
  function=$(sed -n 's/.*-F \([^ ]*\).*/\1/p' <<<"$spec")
  COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
  "$function" instmenu "$word" "" 2>/dev/null
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# Checks an installed tree under PREFIX against the sources in SOURCE-DIR, the manual pages
# with SUFFIX after their names (.gz in the package), and runs a whole headless installation of
# the installed sample with its installed key script, by the installed instmenu and by the
# installed instmenu-sample.
expect_installed_tree() {
  local prefix=$1 source=$2 suffix=$3 file
  for file in bin/instmenu bin/instmenu-sample; do
    [ -f "$prefix/$file" ] && [ -x "$prefix/$file" ] || fail "no program $file"
  done
  for file in share/man/man1/instmenu.1$suffix share/man/man1/instmenu-sample.1$suffix \
      share/bash-completion/completions/instmenu share/doc/instmenu/README.md \
      share/doc/instmenu/copyright; do
    [ -f "$prefix/$file" ] || fail "no file $file"
  done
  cmp "$source/packaging/instmenu.bash-completion" \
    "$prefix/share/bash-completion/completions/instmenu" || fail "the completion file differs"
  local sample=$prefix/share/instmenu/examples/sample
  diff -r "$source/examples/sample" "$sample" || fail "the installed sample differs"

  # The program itself, as the manual page shows it.
  local c=$work/c-instmenu
  mkdir "$c"
  printf 'FILES=30\r\nBUFFERS=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\n' >"$c/CONFIG.SYS"
  local status=0
  "$prefix/bin/instmenu" -A ZOLT1="$sample/disk1" ZOLT2="$sample/disk2" ZOLT3="$sample/disk3" \
    -C "$c" --headless --keys "@$sample/keys/first-install.keys" >"$work/output" || status=$?
  [ $status -eq 0 ] || fail "the installed instmenu ended with $status"
  expect_first_install "$c" "$sample" "$work/output"

  # The sample command, which makes drive C: itself; it builds nothing, so its standard output
  # is the installer's alone.
  # Read whole before it is searched: grep -q stops at the first match, and under pipefail the
  # writer's SIGPIPE would then fail the test whenever grep was faster.
  local help
  help=$("$prefix/bin/instmenu-sample" --help)
  grep -q '^usage: instmenu-sample ' <<<"$help" || fail "instmenu-sample --help shows no usage"
  c=$work/c-sample
  status=0
  "$prefix/bin/instmenu-sample" "$c" --headless --keys "@$sample/keys/first-install.keys" \
    >"$work/output" 2>"$work/errors" || status=$?
  [ $status -eq 0 ] || fail "instmenu-sample ended with $status: $(cat "$work/errors")"
  expect_first_install "$c" "$sample" "$work/output"
}
