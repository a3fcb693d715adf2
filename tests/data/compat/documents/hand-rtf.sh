#!/usr/bin/env bash
# Writes a small RTF document by hand: hand-rtf.sh HEADER ENCODING BODY.
# HEADER goes after {\rtf1 (e.g. '\ansi\ansicpg866'); BODY is RTF markup in
# UTF-8, turned into ENCODING by iconv, every byte above 127 written as \'hh
# as word processors write them. @HEX:FILE@ in BODY becomes FILE's bytes in
# hexadecimal, 64 a line, for a \pict group.
set -euo pipefail
header=$1 encoding=$2 body=$3
printf '{\\rtf1%s\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n' "$header"
iconv -f UTF-8 -t "$encoding" "$body" | perl -pe '
    s/\@HEX:([^@]+)\@/my $f = $1; open(my $h, "<:raw", $f) or die "$f: $!"; local $\/; my $hex = unpack("H*", <$h>); $hex =~ s{(.{64})}{$1\n}g; $hex/ge;
    s/([\x80-\xff])/sprintf("\\\x27%02x", ord $1)/ge;
'
printf '}\n'
