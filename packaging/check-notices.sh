#!/usr/bin/env bash
# Checks that every shipped file carries the notice of the third-party code
# it holds: finds that code by its symbols (nm) in the programs and by the
# module it runs in the page, and fails on any whose notice is missing from
# the file that carries notices for it: the package's copyright for the
# Linux programs and the page, LICENSE.txt for the Windows zip, and the page
# itself.
#   packaging/check-notices.sh BUILD_DIR WIN_BUILD_DIR PAGE COPYRIGHT LICENSE_TXT
set -euo pipefail
build=$1 win=$2 page=$3 copyright=$4 licence=$5
failed=0

# holds FILE TEXT: FILE holds TEXT, whatever its line ends and line breaks.
holds() {
  local text
  text=$(tr -d '\r' <"$1" | tr '\n' ' ' | tr -s ' ')
  grep -qF -- "$2" <<<"$text"
}

# need WHAT SHIPPED CARRIER TEXT...: SHIPPED holds WHAT, so CARRIER must hold each TEXT.
need() {
  local what=$1 shipped=$2 carrier=$3
  shift 3
  for text in "$@"; do
    if holds "$carrier" "$text"; then
      echo "ok    $shipped holds $what; $(basename "$carrier") has \"$text\""
    else
      echo "FAIL  $shipped holds $what, and $(basename "$carrier") lacks \"$text\""
      failed=1
    fi
  done
}

for program in dorvak d88ls d88; do
  symbols=$(nm "$build/$program" 2>/dev/null || true)
  grep -qw XML_ParserCreate <<<"$symbols" && need Expat "$program" "$copyright" "Expat maintainers"
  grep -qw unzOpen <<<"$symbols" && need minizip "$program" "$copyright" "Gilles Vollant"
  grep -qE ' T crc32$' <<<"$symbols" && need "zlib's crc32" "$program" "$copyright" "Jean-loup Gailly and Mark Adler"
  grep -qE ' T (MD5Init|SHA1Init)$' <<<"$symbols" && need "libmd's MD5 and SHA-1" "$program" "$copyright" "Colin Plumb"
done
for program in "$win"/dorvak.exe "$win"/d88ls.exe "$win"/d88.exe; do
  [ -f "$program" ] || continue
  symbols=$(i686-w64-mingw32-nm "$program" 2>/dev/null || true)
  if grep -qE '__mingw_pformat|__gdtoa' <<<"$symbols"; then
    need "the MinGW-w64 runtime" "$(basename "$program")" "$licence" "the mingw-w64 project" "Lucent Technologies" "David M. Gay"
  fi
done
if grep -q createDorvak "$page"; then
  for carrier in "$page" "$copyright" "$licence"; do
    need "Emscripten's runtime and musl" "$(basename "$page")" "$carrier" "The Emscripten Authors" "Rich Felker"
  done
fi
exit "$failed"
