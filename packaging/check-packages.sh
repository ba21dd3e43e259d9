#!/usr/bin/env bash
# Checks what was packaged, not the build tree.
#   packaging/check-packages.sh deb BUILD_DIR
#       lintian on BUILD_DIR's two .deb files, dorvak and libdorvak-dev;
#       installs both, runs the end-to-end tests of dorvak and d88ls against
#       the installed programs, renders both manual pages, builds a program of
#       another project against the installed library through pkg-config and
#       through find_package, and removes both again.
#   packaging/check-packages.sh zip BUILD_DIR WINDOWS_BUILD_DIR
#       unpacks the Windows zip and runs the end-to-end tests of dorvak and
#       d88ls against its .exe files under Wine (WINEPREFIX set up by the
#       caller): the programs a user unpacks are the ones tested.
#   packaging/check-packages.sh library BUILD_DIR
#       installs into a scratch prefix, compiles each installed header alone
#       with every warning an error, builds the consumer program there with
#       find_package and with pkg-config, and has both read the sample image
#       and give the project's version.
# With DORVAK_PAGE naming the built page, both packages must hold it too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
what=$1
build=$(realpath -- "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-packages: $*" >&2; exit 1; }

case "$what" in
  deb)
    deb=$(ls "$build"/dorvak_*_*.deb)
    dev=$(ls "$build"/libdorvak-dev_*_*.deb)
    # lintian, with every tag it knows and the pedantic ones, may say only
    # what is known and left alone: the compiler's .comment section in the
    # programs. Anything else fails, a hardening tag too.
    for package in "$deb" "$dev"; do
      report=$(lintian -EvIL +pedantic "$package" 2>&1 | grep -E '^[EWIPX]: ' || true)
      echo "$report"
      unknown=$(echo "$report" | grep -v -E ': binary-has-unneeded-section \.comment ' |
                grep . || true)
      [ -z "$unknown" ] || fail "lintian says more than it may for $package: $unknown"
    done
    # The -dev package is of the same version as the programs, and needs nothing of them.
    [ "$(dpkg-deb -f "$dev" Version)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "libdorvak-dev is of another version"
    [ -z "$(dpkg-deb -f "$dev" Depends)" ] || fail "libdorvak-dev depends on $(dpkg-deb -f "$dev" Depends)"
    apt-get install -y --no-install-recommends "$deb" "$dev"
    for file in /usr/bin/dorvak /usr/bin/d88ls /usr/bin/d88 /usr/share/man/man1/dorvak.1.gz /usr/share/man/man1/d88ls.1.gz \
                /usr/share/man/man1/d88.1.gz /usr/share/man/ja/man1/dorvak.1.gz /usr/share/man/ja/man1/d88ls.1.gz \
                /usr/share/man/ja/man1/d88.1.gz \
                /usr/share/doc/dorvak/copyright /usr/share/doc/dorvak/changelog.gz /usr/share/doc/dorvak/README.md.gz \
                /usr/share/doc/dorvak/README.ja.md.gz \
                ${DORVAK_PAGE:+/usr/share/dorvak/dorvak.html}; do
      [ -s "$file" ] || fail "the package did not install $file"
    done
    DORVAK_BIN=/usr/bin/dorvak "$build/tests/tool_tests"
    DORVAK_LS_BIN=/usr/bin/d88ls "$build/tests/ls_tests"
    DORVAK_D88_BIN=/usr/bin/d88 "$build/tests/d88_tests"
    for page in dorvak d88ls d88; do
      MANWIDTH=80 man -P cat "$page" >"$scratch/$page.txt" 2>"$scratch/$page.err" || fail "man $page: $(cat "$scratch/$page.err")"
      grep -q "^NAME" "$scratch/$page.txt" || fail "man $page shows no page"
      # The Japanese page, as a reader with a Japanese locale gets it.
      LANG=C.UTF-8 MANWIDTH=80 man -L ja -P cat "$page" >"$scratch/$page.ja.txt" 2>"$scratch/$page.ja.err" ||
        fail "man -L ja $page: $(cat "$scratch/$page.ja.err")"
      grep -q "^名前" "$scratch/$page.ja.txt" || fail "man -L ja $page shows no Japanese page"
    done
    # The library as another project uses it from the installed -dev package,
    # through pkg-config and through find_package, with Debian's libdir.
    "$build/make_d88" sample "$scratch/sample.d88"
    od -An -v -tx1 -w16 -j 704 -N 1024 "$scratch/sample.d88" |
      awk '{ printf "%06x%s\n", (NR - 1) * 16, $0 }' | sed 's/  */ /g' >"$scratch/hexdump.expected"
    # shellcheck disable=SC2046
    g++ -std=c++17 -Wall -Wextra -Werror "$top/tests/consumer/hexdump.cpp" -o "$scratch/hexdump" \
      $(pkg-config --cflags --libs dorvak) || fail "the hex dump does not build with the installed dorvak.pc"
    "$scratch/hexdump" "$scratch/sample.d88" 0 0 0 0 1 3 | cmp - "$scratch/hexdump.expected" ||
      fail "the hex dump built with pkg-config shows other bytes"
    cmake -S "$top/tests/consumer" -B "$scratch/installed" >/dev/null && cmake --build "$scratch/installed" >/dev/null ||
      fail "find_package does not find the installed library"
    "$scratch/installed/hexdump" "$scratch/sample.d88" 0 0 0 0 1 3 | cmp - "$scratch/hexdump.expected" ||
      fail "the hex dump built with find_package shows other bytes"
    apt-get remove -y --purge libdorvak-dev dorvak
    for file in /usr/bin/dorvak /usr/bin/d88ls /usr/bin/d88 /usr/share/man/man1/dorvak.1.gz \
                /usr/share/man/ja/man1/dorvak.1.gz /usr/share/doc/dorvak /usr/share/dorvak \
                /usr/share/lintian/overrides/dorvak /usr/include/dorvak /usr/share/doc/libdorvak-dev \
                "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libdorvak.a"; do
      [ ! -e "$file" ] || fail "removing the package left $file"
    done
    ;;
  zip)
    zip=$(ls "$(realpath -- "$3")"/dorvak-*-win32.zip)
    unzip -q "$zip" -d "$scratch"
    unpacked=$(ls -d "$scratch"/dorvak-*-win32)
    [ -s "$unpacked/README.txt" ] || fail "no README.txt in $zip"
    if [ -n "${DORVAK_PAGE:-}" ]; then
      cmp -s "$unpacked/dorvak.html" "$DORVAK_PAGE" || fail "the zip does not hold the page"
    fi
    if grep -q '^;' "$unpacked/LICENSE.txt"; then fail "a line of LICENSE.txt starts with ';', as a CMake list joins its parts"; fi
    grep -q $'\r$' "$unpacked/README.txt" || fail "README.txt has no CR LF line ends"
    grep -q $'\r$' "$unpacked/LICENSE.txt" || fail "LICENSE.txt has no CR LF line ends"
    for holder in "The dorvak developers" "Arjun Barrett"; do
      grep -q "Copyright (c) .* $holder" "$unpacked/LICENSE.txt" || fail "LICENSE.txt lacks the notice of $holder"
    done
    export DORVAK_LAUNCHER=wine DORVAK_TARGET=windows
    DORVAK_BIN=$unpacked/dorvak.exe "$build/tests/tool_tests"
    DORVAK_LS_BIN=$unpacked/d88ls.exe "$build/tests/ls_tests"
    # d88.exe: what it reads (ClrMamePro dats, D88 files) and writes (every
    # format) as the native d88 does, in the same words.
    DORVAK_D88_BIN=$unpacked/d88.exe "$build/tests/d88_tests"
    ;;
  library)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
    pc=$(find "$prefix" -name dorvak.pc)
    [ -n "$pc" ] || fail "no dorvak.pc installed"
    cmakedir=$(dirname "$(find "$prefix" -name dorvakConfigVersion.cmake)")
    for header in "$prefix"/include/dorvak/*.h; do
      for compiler in g++ clang++; do
        command -v "$compiler" >/dev/null || continue
        echo "#include <dorvak/$(basename "$header")>" |
          "$compiler" -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -I"$prefix/include" -x c++ - ||
          fail "$(basename "$header") does not compile alone with $compiler"
      done
    done
    # The headers are the format's: the reader and the version, nothing else;
    # the exported target names no library a user does not have.
    [ "$(cd "$prefix/include/dorvak" && echo *)" = "d88_file.h version.h" ] ||
      fail "installed headers: $(cd "$prefix/include/dorvak" && echo *)"
    if grep -q 'LINK_ONLY\|INTERFACE_LINK_LIBRARIES' "$cmakedir/dorvakTargets.cmake"; then
      fail "the exported target carries link dependencies"
    fi
    # One version: the header's, the pkg-config file's and the CMake package's.
    version=$(sed -n 's/^#define DORVAK_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/dorvak/version.h")
    [ "$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --modversion dorvak)" = "$version" ] ||
      fail "dorvak.pc does not carry the version $version"
    grep -q "PACKAGE_VERSION \"$version\"" "$cmakedir/dorvakConfigVersion.cmake" ||
      fail "the CMake package does not carry the version $version"
    # Two programs of another project, from the installed headers alone: a
    # summary of the sample's disk and tracks, and the hex dump of its first
    # sector (track 0, ID (0,0,1,3), the file's bytes 704 to 1,727).
    "$build/make_d88" sample "$scratch/sample.d88"
    {
      echo "dorvak $version; 1 disks; ours has 80 tracks, the table 164"
      echo 'disk 0 "DORVAK SAMPLE" media 0x00 size 416688'
      for track in $(seq 0 79); do
        echo "  track $track in-disk C $((track / 2)) H $((track % 2)): 5 headers, R 1 to 5 of 1024 bytes"
      done
    } >"$scratch/summary.expected"
    od -An -v -tx1 -w16 -j 704 -N 1024 "$scratch/sample.d88" |
      awk '{ printf "%06x%s\n", (NR - 1) * 16, $0 }' | sed 's/  */ /g' >"$scratch/hexdump.expected"
    cmake -S "$top/tests/consumer" -B "$scratch/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$scratch/with-cmake" >/dev/null
    for way in with-cmake with-pkg-config; do
      if [ "$way" = with-pkg-config ]; then
        mkdir -p "$scratch/$way"
        for program in summary hexdump; do
          # shellcheck disable=SC2046
          g++ -std=c++17 -Wall -Wextra -Werror "$top/tests/consumer/$program.cpp" -o "$scratch/$way/$program" \
            $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs dorvak)
        done
      fi
      "$scratch/$way/summary" "$scratch/sample.d88" | cmp - "$scratch/summary.expected" ||
        fail "the summary built $way says other things of the sample"
      "$scratch/$way/hexdump" "$scratch/sample.d88" 0 0 0 0 1 3 | cmp - "$scratch/hexdump.expected" ||
        fail "the hex dump built $way shows other bytes"
    done
    # Another libdir than the build's (Debian's multiarch one by default on
    # Debian): dorvak.pc, a folder higher or deeper, still finds the headers
    # and the library.
    other=$scratch/other-libdir
    cmake -S "$top" -B "$other" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    cmake --build "$other" --target d88image >/dev/null
    cmake --install "$other" --prefix "$scratch/other-prefix" --component dev >/dev/null
    # shellcheck disable=SC2046
    g++ -std=c++17 -Wall -Wextra -Werror "$top/tests/consumer/hexdump.cpp" -o "$scratch/other-hexdump" \
      $(PKG_CONFIG_PATH=$scratch/other-prefix/lib/pkgconfig pkg-config --cflags --libs dorvak) ||
      fail "dorvak.pc in lib/pkgconfig does not build the hex dump"
    "$scratch/other-hexdump" "$scratch/sample.d88" 0 0 0 0 1 3 | cmp - "$scratch/hexdump.expected" ||
      fail "the hex dump built with dorvak.pc in lib/pkgconfig shows other bytes"
    echo "the installed library works with find_package and with pkg-config, in $(realpath --relative-to="$prefix" "$(dirname "$pc")") and in lib/pkgconfig"
    ;;
  *) fail "usage: check-packages.sh deb|zip|library BUILD_DIR [WINDOWS_BUILD_DIR]" ;;
esac
