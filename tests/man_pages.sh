#!/usr/bin/env bash
# The manual pages as man shows them. Every page formats with no warning from
# groff for a UTF-8 terminal and for the ASCII and Latin-1 ones man formats
# for where no locale is set. The Japanese pages, on terminals 80 and 120
# columns wide, show no space between two Japanese characters: groff 1.22
# knows nothing of Japanese, takes a line break in the source for a space and
# breaks lines only at spaces and at \: marks, so a page that forgets either
# shows a stray space or a line it cannot break.
#   tests/man_pages.sh BUILD_DIR
set -euo pipefail
build=$1
command -v groff >/dev/null || { echo "man_pages.sh needs groff (apt-get install man-db)" >&2; exit 1; }
export LC_ALL=C.UTF-8
failed=0
fail() { echo "$1"; failed=1; }

for page in "$build"/man/*.1 "$build"/man/ja/*.1; do
  for device in utf8 ascii latin1; do
    out=$(groff -k -T"$device" -man -ww -z "$page" 2>&1)
    [ -z "$out" ] || fail "$page (-T$device): $out"
  done
done

# A space the source itself puts between two Japanese words (two arguments
# named in Japanese) stays: each spaced pair shown must be one of the source's.
for page in "$build"/man/ja/*.1; do
  for width in 80 120; do
    # man gives groff the line length of the terminal, less two columns.
    text=$(groff -k -Tutf8 -man -ww -rLL=$((width - 2))n -P-cbou "$page" 2>&1)
    if grep -q '^troff' <<<"$text"; then
      fail "$page ($width columns): $(grep '^troff' <<<"$text")"
    fi
    spaced=$(perl -CSD -Mutf8 -e '
      my $j = qr/[\p{Han}\p{Hiragana}\p{Katakana}、。「」（）ー・…〜]/;
      open my $f, "<:encoding(UTF-8)", $ARGV[0] or die;
      my $source = do { local $/; <$f> };
      $source =~ s/\\f[BIRP]|\\[:%c&]//g;
      $source =~ s/\\~/ /g;
      my $n = 0;
      while (my $line = <STDIN>) {
        ++$n;
        while ($line =~ /($j{1,3}) +($j{1,3})/g) {
          print "$n: $line" unless index($source, "$1 $2") >= 0;
        }
      }' "$page" <<<"$text")
    [ -z "$spaced" ] || fail "$page ($width columns), a space between Japanese characters:
$spaced"
  done
done
exit $failed
