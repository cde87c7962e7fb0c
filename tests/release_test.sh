#!/usr/bin/env bash
# The release's checks, the CTest test labelled release (ctest --test-dir
# build-test -L release), run after the test build:
#   bash tests/release_test.sh TEST_BUILD_DIR
# cmake --workflow --preset release, from two copies of the source in two
# places, one made and built under umask 022 in UTC and the other under umask
# 077 in New Zealand's time, as two packagers' machines would, gives the same
# dist/ byte for byte: the five downloads, readable by all, and SHA256SUMS as
# sha256sum writes them, sorted by name. The .deb passes lintian and
# hardening-check and installs into a root of its own; the tarball and the
# zip hold their documents; the black-box tests run against each packaged
# binary (the zip's under Wine), and each packaged page converts in headless
# Chromium. What the release needs is installed by bash scripts/setup release
# wine wine64. Everything is written in a temporary directory of the test's.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: bash tests/release_test.sh TEST_BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)

fail() {
  echo "release: $*" >&2
  exit 1
}

for tool in git dpkg dpkg-deb lintian hardening-check readelf ar mandoc man node wine wineserver \
  x86_64-w64-mingw32-g++; do
  command -v "$tool" > /dev/null || fail "$tool is missing: run bash scripts/setup release wine wine64"
done
for made in mirvex tests/cli_tests tests/output_safety_tests tests/terminal_tests page/mirvex.html; do
  [ -e "$build/$made" ] || fail "$build/$made is missing: build the test preset first"
done
[ -d web/node_modules ] || fail "web/node_modules is missing: run bash scripts/setup"
[ "$(id -u)" -eq 0 ] || fail "the .deb is installed into a root of the test's own, which needs root"

scratch=$(mktemp -d)
wine_prefix=$scratch/wineprefix
finish() {
  [ ! -d "$wine_prefix" ] || WINEPREFIX="$wine_prefix" wineserver --kill 2> /dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

# The release's own builds use every core, unless the caller says otherwise;
# packages and the files in them carry the time of the last commit.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

echo "== the release: cmake --workflow --preset release, from two copies of the source"
version=$(sed -n 's/^project(mirvex VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
# New Zealand's time (12 or 13 hours ahead of UTC), spelled out so that it
# needs no time zone data.
new_zealand="NZST-12NZDT,M9.5.0,M4.1.0/3"
releases=("$scratch/one" "$scratch/two/deeper")
masks=(022 077)
zones=(UTC0 "$new_zealand")
for index in 0 1; do
  copy=${releases[$index]}
  # The sources as they stand in this tree, changes not yet committed among
  # them, and the page's npm packages as scripts/setup installed them.
  (umask "${masks[$index]}" && export TZ="${zones[$index]}" && mkdir -p "$copy" &&
    git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$copy" &&
    cp -R web/node_modules "$copy/web/" &&
    cd "$copy" && cmake --workflow --preset release > "$copy.log" 2>&1) ||
    { tail -40 "$copy.log"; fail "the release under umask ${masks[$index]}, TZ=${zones[$index]} failed"; }
done
dist=$scratch/one/dist
other=$scratch/two/deeper/dist
downloads=("mirvex-$version.html" "mirvex-$version-windows-x86_64.zip" "mirvex-$version-linux-x86_64.tar.gz"
  "mirvex_${version}_amd64.deb" SHA256SUMS)
[ "$(LC_ALL=C ls "$dist")" = "$(printf '%s\n' "${downloads[@]}" | LC_ALL=C sort)" ] ||
  fail "dist/ holds $(ls "$dist" | tr '\n' ' ') rather than the five downloads"
for download in "${downloads[@]}"; do
  [ -s "$dist/$download" ] || fail "dist/$download is empty"
done
# SHA256SUMS is what sha256sum writes of the other four, in the byte order
# of their names.
(cd "$dist" && LC_ALL=C ls | grep -vx SHA256SUMS | xargs sha256sum) > "$scratch/sums"
diff "$scratch/sums" "$dist/SHA256SUMS" || fail "SHA256SUMS is not the sorted sums of the downloads"
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)
# Made to be handed out: readable by all, whatever the umask of the build.
for made in "$dist" "$other"; do
  [ "$(stat -c %a "$made")" = 755 ] || fail "$made is $(stat -c %a "$made"), not 755"
  for download in "${downloads[@]}"; do
    [ "$(stat -c %a "$made/$download")" = 644 ] ||
      fail "$made/$download is $(stat -c %a "$made/$download"), not 644"
  done
done
# The members of the .deb's ar archive carry no packager's umask.
deb=$dist/mirvex_${version}_amd64.deb
for archive in "$deb" "$other/mirvex_${version}_amd64.deb"; do
  ar tv "$archive" > "$scratch/members"
  ! grep -v '^rw-r--r-- ' "$scratch/members" || fail "members of $archive are not rw-r--r--"
done
for download in "${downloads[@]}"; do
  cmp "$dist/$download" "$other/$download" ||
    fail "dist/$download differs between umask 022 in UTC and umask 077 in New Zealand"
done
page=$dist/mirvex-$version.html
# The page of the release is the page the test build tested.
cmp "$page" "$build/page/mirvex.html" || fail "the release's page is not the page the tests ran on"
# A packaged page, opened from file:// in headless Chromium, converts
# examples/notes.txt as the tested mirvex does.
packaged_page() {
  cmp "$1" "$page" || fail "the page in $2 is not the release's page"
  MIRVEX_PAGE="$1" MIRVEX_BINARY="$build/mirvex" node --test web/tests/package.test.mjs > "$scratch/page.log" ||
    { cat "$scratch/page.log"; fail "the page in $2 does not convert examples/notes.txt"; }
}

echo "== the .deb: the same from the preset deb with its build directory in the tree and elsewhere"
# cpack by hand carries the umask into the archive; the release's runs under 022.
(umask 022 && cd "$scratch/one" && cmake --preset deb > /dev/null && cmake --build --preset deb > /dev/null &&
  cd build-deb && cpack -G DEB > /dev/null 2>&1)
(umask 022 && cd "$scratch/one" && cmake --preset deb -B "$scratch/elsewhere/b" > /dev/null &&
  cmake --build "$scratch/elsewhere/b" > /dev/null && cd "$scratch/elsewhere/b" && cpack -G DEB > /dev/null 2>&1)
cmp "$scratch/one/build-deb/mirvex" "$scratch/elsewhere/b/mirvex"
cmp "$scratch/one/build-deb/mirvex_${version}_amd64.deb" "$scratch/elsewhere/b/mirvex_${version}_amd64.deb"
cmp "$scratch/one/build-deb/mirvex_${version}_amd64.deb" "$deb"

echo "== the .deb: hardened, lintian clean, installed"
# Debian's package checker: any error or warning fails.
lintian --fail-on error,warning "$deb"
# The packaged binary, as hardening-check sees it. Control-flow protection
# is asked of the compiler (-fcf-protection) but cannot show: Debian 12's
# start files carry no IBT or SHSTK property, so the linker drops it.
dpkg-deb -x "$deb" "$scratch/deb"
hardening-check --nocfprotection "$scratch/deb/usr/bin/mirvex" | tee "$scratch/hardening" || true
for feature in "Position Independent Executable" "Stack protected" \
  "Read-only relocations" "Immediate binding"; do
  grep -q "^ $feature: yes" "$scratch/hardening" || fail "packaged mirvex lacks: $feature"
done
# Fortification: hardening-check counts only glibc's __*_chk calls, which
# the compiler emits where it sees a buffer's size and cannot prove a copy
# fits. Every copy of ours goes to the heap or is proven in bounds, so it may
# find none; the fortified open (__open_2), which only _FORTIFY_SOURCE
# brings in, shows the build was fortified all the same.
grep -Eq "^ Fortify Source functions: (yes|no, only unprotected functions found!)" "$scratch/hardening" ||
  fail "packaged mirvex: hardening-check finds no fortification"
readelf --dyn-syms -W "$scratch/deb/usr/bin/mirvex" > "$scratch/dynamic-symbols"
grep -Eq ' (__open_2|__[a-z0-9_]+_chk)(@|$)' "$scratch/dynamic-symbols" ||
  fail "packaged mirvex lacks: Fortify Source functions (no glibc fortified entry)"
readelf -d "$scratch/deb/usr/bin/mirvex" | grep 'NEEDED.*libstdc++' > /dev/null ||
  fail "packaged mirvex does not link libstdc++ dynamically"
# The black-box tests, run against the packaged binary.
MIRVEX_BINARY="$scratch/deb/usr/bin/mirvex" "$build/tests/cli_tests" --gtest_brief=1
# Installed and removed by dpkg, in a root of its own with a dpkg database
# of its own, so that the machine is left as it was (what the package
# depends on is that root's to lack).
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends -i "$deb" > /dev/null 2>&1 || fail "dpkg -i of the .deb failed"
status=0
(cd "$scratch" && "$root/usr/bin/mirvex" > /dev/null) || status=$?
[ "$status" -eq 4 ] || fail "installed mirvex without arguments gave status $status, not 4"
[ "$(MANPATH="$root/usr/share/man" man -w mirvex)" = "$root/usr/share/man/man1/mirvex.1.gz" ] ||
  fail "man does not find the installed manual page"
packaged_page "$root/usr/share/mirvex/mirvex.html" "the installed .deb"
dpkg --root="$root" -r mirvex > /dev/null 2>&1 || fail "dpkg -r mirvex failed"
for installed in usr/bin/mirvex usr/share/mirvex usr/share/man/man1/mirvex.1.gz usr/share/doc/mirvex; do
  [ ! -e "$root/$installed" ] || fail "dpkg -r left /$installed behind"
done

echo "== the Linux download: mirvex-$version-linux-x86_64.tar.gz"
top=mirvex-$version-linux-x86_64
tar -xzf "$dist/$top.tar.gz" -C "$scratch"
linux=$scratch/$top
for file in mirvex mirvex.1 mirvex.html README.md LICENSE examples/letter.txt examples/notes.txt \
  licences/glibc-copyright licences/gcc-runtime-copyright licences/libacl-copyright licences/libattr-copyright; do
  [ -s "$linux/$file" ] || fail "the tarball lacks $file"
done
# Its README names every licence file by its name, and its commands work
# as they stand in the unpacked folder.
for licence in "$linux"/licences/*; do
  grep -qF "licences/$(basename "$licence")" "$linux/README.md" ||
    fail "the tarball's README.md does not name licences/$(basename "$licence")"
done
grep '^\./mirvex ' "$linux/README.md" > "$scratch/readme-commands"
[ "$(wc -l < "$scratch/readme-commands")" -ge 3 ] || fail "the tarball's README.md lost its examples"
(cd "$linux" && bash -euo pipefail "$scratch/readme-commands" < /dev/null > /dev/null)
# Installed into a home as the README says, the manual page is found from the PATH.
home=$scratch/home
grep '^install -D' "$linux/README.md" > "$scratch/readme-install"
(cd "$linux" && HOME="$home" bash -euo pipefail "$scratch/readme-install")
[ "$(env -u MANPATH HOME="$home" PATH="$home/.local/bin:$PATH" man -w mirvex)" = \
  "$home/.local/share/man/man1/mirvex.1" ] || fail "man does not find the manual page under ~/.local"
[ -x "$home/.local/bin/mirvex" ] && [ -s "$home/.local/share/mirvex/mirvex.html" ] ||
  fail "the README's installation misses the program or the page"
packaged_page "$linux/mirvex.html" "the tarball"
# hardening-check cannot judge a static binary; readelf shows what it has
# (grep reads all of it: grep -q would stop readelf with SIGPIPE, a failure
# under pipefail): a static PIE (type DYN, no interpreter), read-only
# relocations, immediate binding, and the stack protector's failure handler.
static=$linux/mirvex
readelf -h "$static" | grep 'Type: *DYN' > /dev/null || fail "static mirvex is not a PIE"
readelf -l "$static" | grep GNU_RELRO > /dev/null || fail "static mirvex has no GNU_RELRO"
! readelf -l "$static" | grep INTERP > /dev/null || fail "static mirvex has an interpreter"
readelf -d "$static" | grep BIND_NOW > /dev/null || fail "static mirvex is not bound now"
readelf -s "$static" | grep __stack_chk_fail > /dev/null || fail "static mirvex has no stack protector"
MIRVEX_BINARY="$static" "$build/tests/cli_tests" --gtest_brief=1

echo "== the Windows download: mirvex-$version-windows-x86_64.zip"
(cd "$scratch" && cmake -E tar xf "$dist/mirvex-$version-windows-x86_64.zip")
windows=$scratch/mirvex-$version-windows-x86_64
for document in README.txt LICENSE.txt mirvex-manual.html licences/gcc-runtime-copyright.txt \
  licences/mingw-w64-copyright.txt; do
  [ -s "$windows/$document" ] || fail "the zip lacks $document"
done
for document in "$windows"/*.txt "$windows"/mirvex-manual.html "$windows"/licences/*; do
  # Text for Windows: every line ends in CR LF.
  ! grep -q $'[^\r]$' "$document" || fail "$document has lines without CR LF"
done
for licence in "$windows"/licences/*; do
  grep -qF "licences\\$(basename "$licence")" "$windows/README.txt" ||
    fail "README.txt does not name licences\\$(basename "$licence")"
done
grep -qF '.\mirvex.exe -ic notes.txt' "$windows/README.txt" || fail "README.txt lacks PowerShell's command"
packaged_page "$windows/mirvex.html" "the zip"
echo "== Windows: the black-box tests under Wine, against the mirvex.exe of the zip"
MIRVEX_WINEPREFIX="$wine_prefix" MIRVEX_TEST_BUILD="$build" bash scripts/test-windows "$windows/mirvex.exe"
echo "== Windows: the zip's mirvex.exe converts the bundled example under Wine"
cp examples/letter.txt "$scratch/letter.txt"
(cd "$scratch" && WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  wine "$windows/mirvex.exe" -ic letter.txt -o letter.89t < /dev/null)
echo
# The same bytes as the Linux build's.
"$build/mirvex" -ic examples/letter.txt -o "$scratch/letter-linux.89t" < /dev/null > /dev/null
cmp "$scratch/letter.89t" "$scratch/letter-linux.89t" || fail "the zip's mirvex.exe wrote other bytes"
echo "release: all checks passed"
