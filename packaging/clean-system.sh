#!/usr/bin/env bash
# Proves the README's set-up and the Debian package in a minimal Debian
# bookworm, made with debootstrap from the archive apt uses on this machine
# and kept as a tarball in the cache folder between runs. Each check works in
# a fresh copy of the committed tree:
#   1. with only cmake, g++ and make, ./run.sh cuts the sample, and ./test.sh
#      and cpack each name the Debian package they miss;
#   2. the README's own lines, as written there (README.ja.md's the same; its apt-get lines as root,
#      then ./run.sh, ./test.sh and its hex dump, twice), pass in a copy under
#      /root (which only root may enter), taken from the source tarball SOURCE
#      when it is given (a tree without git), and again as an ordinary user in
#      a copy of that user's;
#   3. with the page PAGE built outside it, when it is given, the page's
#      tests (ESLint, then Node and Chromium) with bookworm's own nodejs, npm
#      and chromium, in the copy under /root;
#   4. the two .deb files, the programs' DEB and libdorvak-dev beside it,
#      install with apt-get, dorvak cuts the sample, man dorvak renders (and
#      each page with no locale: the Japanese ones as a note in English), a
#      program of another project builds against the installed library
#      through pkg-config and through find_package, and apt-get remove --purge
#      leaves none of their files.
#   packaging/clean-system.sh DEB [SOURCE [PAGE]]   (as root; DORVAK_CI_CACHE names the cache)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath -- "$1")
dev=$(ls "$(dirname "$deb")"/libdorvak-dev_*_*.deb)
source_tarball=${2:+$(realpath -- "$2")}
page=${3:+$(realpath -- "$3")}
cache=${DORVAK_CI_CACHE:-/var/cache/dorvak-ci}
fail() { echo "clean-system: $*" >&2; exit 1; }

# The archive apt uses here: the first bookworm source of sources.list(.d).
mirror=$(
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
    awk '/^URIs:/ { uri = $2 } /^Suites:.*bookworm/ && uri { print uri; exit }'
  { grep -h -E '^deb +[^ ]+ +bookworm( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    awk '{ print $2 }')
mirror=${mirror%%$'\n'*}
[ -n "$mirror" ] || fail "apt has no bookworm source to make the system from"

base=$cache/bookworm-minbase.tar
if [ ! -s "$base" ]; then
  mkdir -p "$cache"
  rm -rf "$cache/root.new"
  debootstrap --variant=minbase bookworm "$cache/root.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; fail "debootstrap failed"; }
  tar -C "$cache/root.new" -cf "$base.new" .
  mv "$base.new" "$base"
  rm -rf "$cache/root.new"
fi

root=$(mktemp -d /var/tmp/dorvak-clean.XXXXXX)
trap 'rm -rf "$root"' EXIT
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Runs a shell command as root inside the system, with /dev and /proc
# mounted in a mount namespace of its own, so nothing stays mounted after.
inside() {
  unshare --mount --propagation private sh -c '
    mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" &&
    exec chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$2"' sh "$root" "$1"
}

# A fresh copy of the committed tree at DIR inside the system.
fresh_copy() {
  mkdir -p "$root$1"
  git -C "$top" archive HEAD | tar -x -C "$root$1"
}

# The 15 files of a cut of the sample, in the newest folder under DIR/out/.
check_cut() {
  inside "cd $1 && ls \"\$(ls -td out/*/ | head -n 1)\" | grep -c -E '^(DRIVER|IPL|MUS[01][0-9])\$' | grep -qx 15" ||
    fail "$1: ./run.sh did not cut the fifteen files"
}

echo "clean system: apt-get update, and only cmake g++ make"
inside "apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends cmake g++ make >/dev/null"
fresh_copy /src/bare
inside "cd /src/bare && ./run.sh" || fail "./run.sh failed with only cmake, g++ and make"
check_cut /src/bare
# Without the test libraries, ./test.sh names the package to install; without
# dpkg-dev and file, so does cpack.
inside "cd /src/bare && ! ./test.sh >/tmp/missing.log 2>&1 && grep -q 'install the Debian package libgtest-dev' /tmp/missing.log" ||
  fail "./test.sh does not name the missing test library's package"
# ./run.sh still works after that ./test.sh configured the tests in its folder.
inside "cd /src/bare && ./run.sh >/dev/null" || fail "./run.sh failed after a ./test.sh that stopped"
inside "cd /src/bare/build && ! cpack -G DEB >/tmp/cpack.log 2>&1 && grep -q 'install the Debian package dpkg-dev' /tmp/cpack.log" ||
  fail "cpack does not name the missing dpkg-dev"

# The README's lines, as it writes them: its two apt-get lines, and the lines
# of its set-up that run the project.
readme_lines() {  # readme_lines PATTERN
  sed -n '/^## Build and run/,/^## /p' "$top/README.md" | grep -E "^    $1" | sed 's/^    //; s/ *#.*$//'
}
# README.ja.md gives the very same command lines, in its own set-up
# section, so that they pass here as README.md's do.
ja_lines() {  # ja_lines PATTERN
  sed -n '/^## ビルドと実行/,/^## /p' "$top/README.ja.md" | grep -E "^    $1" | sed 's/^    //; s/ *#.*$//'
}
for pattern in 'apt-get ' './run.sh' './test.sh' 'xxd '; do
  en=$(readme_lines "$pattern" | sed 's/ \[IMAGE\]//')
  ja=$(ja_lines "$pattern" | sed 's/ \[イメージ\]//')
  [ -n "$en" ] && [ "$en" = "$ja" ] || fail "README.ja.md's command lines ($pattern) are not README.md's: '$ja' against '$en'"
done
install_lines=$(readme_lines 'apt-get ')
[ "$(echo "$install_lines" | wc -l)" = 2 ] || fail "the README's set-up has not its two apt-get lines: $install_lines"
echo "clean system: the README's install lines, as root:"
echo "$install_lines"
inside "$install_lines" >/dev/null || fail "the README's install lines failed as root"
run_lines="$(readme_lines './run.sh \[IMAGE\]' | sed 's/ \[IMAGE\]//')
$(readme_lines './test.sh')
$(readme_lines './run.sh \[IMAGE\]' | sed 's/ \[IMAGE\]//')
$(readme_lines 'xxd ')
$(readme_lines 'xxd ')"
# As in a container: root, with the clone in its own home, which only root
# can enter; the tests that run as an ordinary user must still pass.
if [ -n "$source_tarball" ]; then
  mkdir -p "$root/root/full"
  tar -xzf "$source_tarball" -C "$root/root/full" --strip-components=1
  [ ! -e "$root/root/full/.git" ] || fail "the source tarball holds .git"
else
  fresh_copy /root/full
fi
# The README's lines, then the checks that they did what it says: fifteen
# files cut, every test passed, and the hex dump of the IPL.
check_lines() {  # check_lines DIR [AS_USER]
  local as=${2:+setpriv --reuid=$2 --regid=$2 --clear-groups env HOME=/home/$2}
  inside "cd $1 && $as bash -euo pipefail -c '$run_lines' >/tmp/lines.log 2>&1 || { tail -n 40 /tmp/lines.log; exit 1; }" ||
    fail "the README's lines failed in $1${2:+ as $2}"
  check_cut "$1"
  inside "grep -q -E 'tests passed, 0 tests failed' /tmp/lines.log && [ \$(grep -c '^00000000: 0201 01c0 0201 01c1 0201 01c2 0201 01c3' /tmp/lines.log) = 2 ]" ||
    fail "the README's lines in $1${2:+ as $2} did not pass every test and show the IPL twice"
}
inside "chmod 700 /root"
check_lines /root/full

# The page's tests with the Node.js the README names: bookworm's. npm reaches
# the registry with the certificates this machine trusts (a proxy's too).
# They run ahead of the builds CI runs beside them (nice -n -10), and leave
# out the one bound of time on the page's main thread, which a machine busy
# with those builds can break and CI's own page step holds.
if [ -n "$page" ]; then
  echo "clean system: the page's tests with bookworm's Node.js and Chromium"
  inside "apt-get install -y -q --no-install-recommends nodejs npm chromium fonts-noto-cjk >/dev/null"
  mkdir -p "$root/root/full/build-web"
  cp "$page" "$root/root/full/build-web/dorvak.html"
  trusted=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
  ca=""
  if [ -r "$trusted" ]; then
    cp "$trusted" "$root/etc/ssl/host-trusted.crt"
    ca="NODE_EXTRA_CA_CERTS=/etc/ssl/host-trusted.crt"
  fi
  inside "cd /root/full/web && node --version && $ca npm ci --no-audit --no-fund >/tmp/page.log 2>&1 &&
          npm run lint >>/tmp/page.log 2>&1 && DORVAK_PAGE_TIMES=beside-builds nice -n -10 npm test >>/tmp/page.log 2>&1 ||
          { grep -A 60 'not ok' /tmp/page.log | head -n 300 || tail -n 60 /tmp/page.log; exit 1; }
          grep -E '^# (pass|fail) ' /tmp/page.log" || fail "the page's tests failed with bookworm's Node.js"
fi
echo "clean system: the README's lines, as an ordinary user"
inside "useradd --create-home builder"
mkdir -p "$root/home/builder/full"
cp -a "$root/root/full/." "$root/home/builder/full/"
rm -rf "$root/home/builder/full/build" "$root/home/builder/full/out" "$root/home/builder/full/build-web" \
  "$root/home/builder/full/web/node_modules"
inside "chown -R builder:builder /home/builder/full"
check_lines /home/builder/full builder

echo "clean system: the Debian package"
cp "$deb" "$dev" "$root/tmp/"
inside "apt-get install -y -q /tmp/$(basename "$deb") /tmp/$(basename "$dev") pkg-config >/dev/null"
inside "mkdir /tmp/cut && cd /tmp/cut && dorvak /root/full/build/sample.d88 >/dev/null && ls | grep -c . | grep -qx 15" ||
  fail "the installed dorvak did not cut the sample"
inside "MANWIDTH=80 man -P cat dorvak | grep -q '^NAME'" || fail "man dorvak does not render"
# With no locale, man formats for ASCII: the English pages render without a
# warning, and each Japanese page gives its note in English, which names the
# command that shows it under UTF-8.
for page in dorvak d88ls d88; do
  inside "env -u LANG MANWIDTH=80 man -P cat $page 2>/tmp/man.err | grep -q '^NAME' && [ ! -s /tmp/man.err ] &&
          env -u LANG MANWIDTH=80 man -P cat -L ja $page 2>/tmp/man.err | tr -s ' ' | grep -q 'This manual page is in Japanese' &&
          [ ! -s /tmp/man.err ] &&
          LANG=C.UTF-8 MANWIDTH=80 man --no-hyphenation -P cat -L ja $page | grep -q '^名前'" ||
    fail "man $page, or man -L ja $page, with no locale: $(cat "$root/tmp/man.err")"
done
# The two programs of another project, against the installed files only.
inside "cd /tmp && for program in hexdump summary; do
          g++ -std=c++17 -Wall -Werror /root/full/tests/consumer/\$program.cpp -o \$program \$(pkg-config --cflags --libs dorvak)
        done &&
        ./hexdump /root/full/build/sample.d88 0 0 0 0 1 3 | head -1 | grep -q '^000000 00 00 01 00 00 00 01 01' &&
        ./summary /root/full/build/sample.d88 | grep -q '^disk 0 \"DORVAK SAMPLE\"'" ||
  fail "the programs do not build and run against the installed library through pkg-config"
inside "cmake -S /root/full/tests/consumer -B /tmp/consumer >/dev/null && cmake --build /tmp/consumer >/dev/null &&
        /tmp/consumer/summary /root/full/build/sample.d88 | grep -q '^disk 0 \"DORVAK SAMPLE\"' &&
        /tmp/consumer/hexdump /root/full/build/sample.d88 0 0 0 0 1 3 | head -1 | grep -q '^000000 00 00 01 00 00 00 01 01'" ||
  fail "the programs do not build and run against the installed library through find_package"
inside "{ dpkg -L dorvak; dpkg -L libdorvak-dev; } >/tmp/files && apt-get remove -y -q --purge libdorvak-dev dorvak >/dev/null &&
        while read -r f; do [ -d \"\$f\" ] || [ ! -e \"\$f\" ] || { echo \"left: \$f\"; exit 1; }; done </tmp/files &&
        [ ! -e /usr/share/doc/dorvak ] && [ ! -e /usr/share/dorvak ] && [ ! -e /usr/include/dorvak ]" ||
  fail "removing the packages left files behind"
echo "clean system: all checks passed"
