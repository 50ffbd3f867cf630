#!/bin/bash
# The Debian package: cpack makes it from the build; its control fields are right, its Depends
# name the packages of the libraries the program links, lintian finds neither errors nor
# warnings, and, unpacked with dpkg-deb -x into a root of its own, its programs run, its manual
# pages render and its completion is found and completes.
#
#   package_test.sh BUILD-DIR SOURCE-DIR VERSION CPACK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1 source=$2 version=$3 cpack=$4

skip_without dpkg-deb dpkg-shlibdeps dpkg-query objdump lintian man gzip
make_work_dir
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "instmenu_${version}_${arch}.deb" ] || fail "the package is $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = instmenu ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = otherosfs ] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 5 ] || fail "no long description: $(field Description)"

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/instmenu

# Each shared library the program needs comes from a package that Depends names.
depends=$(field Depends)
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
[ -n "$needed" ] || fail "the program needs no shared library?"
for library in $needed; do
  owner=$(dpkg-query -S "*/$library" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no installed package has $library"
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] || fail "Depends ($depends) lacks $owner, which has $library"
done

# Lintian: no error and no warning; what it only remarks on is shown.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian: $(cat "$work/lintian")"
grep -v 'running with root privileges' "$work/lintian" | sed 's/^/lintian: /' || true

# The unpacked programs.
"$program" --version | grep -qx "instmenu $version\( (commit [0-9a-f]*\(-dirty\)\?)\)\?" ||
  fail "--version: $("$program" --version)"
[ "$("$program" --version)" = "$("$build/src/host/instmenu" --version)" ] ||
  fail "the packaged program is not the one built"
"$program" --help >"$work/help" || fail "--help failed"
grep -q '^Usage: instmenu ' "$work/help" || fail "--help shows no usage: $(head -n 3 "$work/help")"
diff -u <(help_options "$build/src/host/instmenu") <(help_options "$program") ||
  fail "the packaged --help differs"
expect_installed_tree "$root/usr" "$source" .gz

# The manual pages render, compressed as they are; their text is the one of the sources.
for name in instmenu instmenu-sample; do
  page=$root/usr/share/man/man1/$name.1.gz
  gzip -t "$page" || fail "$name.1.gz is not gzip"
  MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/page-errors" ||
    fail "man -l $name.1.gz failed: $(cat "$work/page-errors")"
  [ ! -s "$work/page-errors" ] || fail "man -l $name.1.gz warns: $(cat "$work/page-errors")"
  grep -q "^NAME" "$work/page" && grep -qE "^ *$name +- " "$work/page" ||
    fail "man -l $name.1.gz shows no NAME line: $(head -n 5 "$work/page")"
  cmp <(gzip -dc "$page") "$build/doc/$name.1" || fail "$name.1.gz is not the built page"
done
grep -q '^OPTIONS' <(MANWIDTH=80 man -l "$root/usr/share/man/man1/instmenu.1.gz" 2>/dev/null) ||
  fail "instmenu(1) has no OPTIONS"
[ "$(gzip -dc "$root/usr/share/doc/instmenu/changelog.gz" | head -n 1)" = \
  "instmenu ($version) unstable; urgency=medium" ] || fail "the changelog is not of $version"

# The completion file, found where bash-completion looks for it, completes in a fresh bash.
if [ -r /usr/share/bash-completion/bash_completion ]; then
  spec=$(env -i PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$root/usr/share" \
    bash --norc --noprofile -c '. /usr/share/bash-completion/bash_completion
                                __load_completion instmenu && complete -p instmenu') ||
    fail "bash-completion does not load the unpacked completion"
  [[ $spec == *"-F _instmenu"* ]] || fail "bash-completion loaded: $spec"
fi
env -i PATH="$PATH" bash --norc --noprofile -s "$root/usr/share/bash-completion/completions/instmenu" \
    "$here/lib.sh" <<'TEST'
set -euo pipefail
. "$2"
. "$1"
[ "$(complete_line 'instmenu --vi')" = --video ] || fail "--vi is not completed to --video"
[ "$(complete_line 'instmenu --video e' | paste -sd' ')" = "ega ega-cga ega-mono" ] ||
  fail "--video e gives $(complete_line 'instmenu --video e' | paste -sd' ')"
TEST
echo "ok: $(basename "$deb"), Depends: $depends"
