#!/bin/bash
# The manual pages: the options of instmenu(1) are those of --help, value names included, and
# both pages format without a warning.
#
#   man_page_test.sh INSTMENU PAGE-DIR VERSION
set -euo pipefail
. "$(dirname "$0")/lib.sh"
instmenu=$1 pages=$2 version=$3
page=$pages/instmenu.1

skip_without groff

# Both directions: an option --help has and the page lacks, and one the page still describes.
diff -u --label "instmenu --help" --label "OPTIONS of instmenu.1" \
  <(help_options "$instmenu") <(man_options "$page") ||
  fail "the OPTIONS of instmenu.1 and the options of --help differ (- only in --help, + only in the page)"
[ "$(help_options "$instmenu" | wc -l)" -ge 15 ] || fail "too few options read from --help"

# Every value --help gives for --video and --dos is named in the page.
text=$(MANWIDTH=200 groff -man -Tascii -P-cbou "$page" 2>/dev/null)
for option in --video --dos; do
  values=$(help_values "$instmenu" "$option")
  [ -n "$values" ] || fail "no values of $option in --help"
  for value in $values; do
    grep -qE "(^|[ ,:])$(sed 's/[.+]/\\&/g' <<<"$value")([ ,.]|$)" <<<"$text" ||
      fail "$option $value is not in instmenu.1"
  done
done

for name in instmenu instmenu-sample; do
  file=$pages/$name.1
  # -ww: every warning; -z: format, print nothing.
  warnings=$(groff -ww -man -z "$file" 2>&1) || fail "groff failed on $name.1: $warnings"
  [ -z "$warnings" ] || fail "groff warns about $name.1: $warnings"
  if command -v mandoc >/dev/null; then
    warnings=$(mandoc -Tlint -Wwarning "$file" 2>&1) || fail "mandoc warns about $name.1: $warnings"
  fi
  head -n 1 "$file" | grep -qF "\"instmenu $version\"" || fail "$name.1 is not of version $version"
  # The ordinary sections, in order.
  sections=$(sed -n 's/^\.SH //p' "$file" | tr -d '"' | paste -sd, -)
  case $name in
    instmenu) want="NAME,SYNOPSIS,DESCRIPTION,OPTIONS,MEDIA,KEY SCRIPTS,EXIT STATUS,ENVIRONMENT,FILES,EXAMPLES,SEE ALSO" ;;
    instmenu-sample) want="NAME,SYNOPSIS,DESCRIPTION,OPTIONS,EXIT STATUS,FILES,EXAMPLES,SEE ALSO" ;;
  esac
  [ "$sections" = "$want" ] || fail "$name.1 has the sections $sections, not $want"
done
echo "ok: $(help_options "$instmenu" | wc -l) option forms in --help and instmenu.1"
