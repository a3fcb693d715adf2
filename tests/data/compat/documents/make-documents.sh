#!/usr/bin/env bash
# Remakes the authors' documents: descriptions of real length as LibreOffice
# Writer, pandoc and AbiWord on Debian 12 save them as RTF, a few faulty
# documents, and LibreOffice's rendering of each. Writes manifest.tsv and
# README.md.
#
# The test suite never runs this; the files it makes are committed. To run
# it, install the producers first:
#   apt-get install --no-install-recommends libreoffice-writer-nogui pandoc \
#     abiword poppler-utils optipng imagemagick fonts-liberation
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C.UTF-8
export HOME="$(mktemp -d)" # LibreOffice keeps a profile there
trap 'rm -rf "$HOME"' EXIT
PY=/usr/bin/python3

version() { dpkg-query -W -f='${Version}' "$1"; }
declare -A VERSION=(
    [LibreOffice]="libreoffice-writer-nogui $(version libreoffice-writer-nogui)"
    [pandoc]="pandoc $(version pandoc)"
    [AbiWord]="abiword $(version abiword)"
    [iconv]="libc-bin $(version libc-bin)"
    [hand]="hand-written; iconv from libc-bin $(version libc-bin)"
    [python]="python3 $(version python3)"
    [reference]="libreoffice-writer-nogui $(version libreoffice-writer-nogui), poppler-utils $(version poppler-utils), imagemagick-6.q16 $(version imagemagick-6.q16), optipng $(version optipng)"
)

manifest=$'file\tproducer\tsource\tholds\tcommand'
make() {
    local file=$1 source=$2 producer=$3 command=$4
    bash -c "$command" >/dev/null 2>&1 </dev/null || { echo "failed: $command" >&2; exit 1; }
    [ -s "$file" ] || { echo "nothing written: $command" >&2; exit 1; }
    manifest+=$'\n'"$file"$'\t'"$source"$'\t'"${VERSION[$producer]}"$'\t'"$($PY holds.py "$file")"$'\t'"$command"
}
# LibreOffice names what it writes after the source: it writes into $HOME
# and the file is moved to its place.
lo() {
    local file=$1 source=$2 filter=$3 name
    name=$(basename "${source%.*}").${file##*.}
    make "$file" "$source" LibreOffice \
        "soffice --headless --convert-to '$filter' --outdir \$HOME $source && mv \$HOME/$name $file"
}
RTF='rtf:Rich Text Format'
mkdir -p clean faulty reference/clean reference/faulty

# --- sources ---------------------------------------------------------------
# towns.fodt, towns.html and towns.md are written by hand (the pictures are
# picture.png and picture.jpg in base64); the .odt and .docx are
# LibreOffice's saves of the .fodt.
lo sources/towns.odt sources/towns.fodt odt
lo sources/towns.docx sources/towns.fodt docx
make sources/corrupt.png sources/picture.png python \
    "$PY -c \"d = bytearray(open('sources/picture.png', 'rb').read()); i = d.index(b'IDAT') + 8; d[i:i + 32] = b'\\xff' * 32; open('sources/corrupt.png', 'wb').write(d)\""

# --- clean documents -------------------------------------------------------
lo clean/lo-writer-odt.rtf sources/towns.odt "$RTF"
lo clean/lo-writer-fodt.rtf sources/towns.fodt "$RTF"
lo clean/lo-writer-docx.rtf sources/towns.docx "$RTF"
lo clean/lo-writer-html.rtf sources/towns.html "$RTF"
lo clean/lo-writer-merged.rtf sources/merged-table.fodt "$RTF"
make clean/pandoc-markdown.rtf sources/towns.md pandoc \
    "pandoc -s -f markdown -t rtf --resource-path=sources -o clean/pandoc-markdown.rtf sources/towns.md"
make clean/pandoc-docx.rtf sources/towns.docx pandoc "pandoc -s -f docx -t rtf -o clean/pandoc-docx.rtf sources/towns.docx"
make clean/abiword-html.rtf sources/towns.html AbiWord "abiword --to=rtf -o clean/abiword-html.rtf sources/towns.html"
# No producer here writes these code pages: a small RTF by hand, its text
# turned into the code page by iconv.
make clean/hand-ansicpg866.rtf sources/codepage.body hand \
    "./hand-rtf.sh '\\ansi\\ansicpg866' CP866 sources/codepage.body > clean/hand-ansicpg866.rtf"
make clean/hand-mac-ansicpg10007.rtf sources/codepage.body hand \
    "./hand-rtf.sh '\\mac\\ansicpg10007' MS-MAC-CYRILLIC sources/codepage.body > clean/hand-mac-ansicpg10007.rtf"
make clean/iconv-cp1251.txt sources/plain.txt iconv \
    "sed 's/\$/\\r/' sources/plain.txt | iconv -f UTF-8 -t CP1251 > clean/iconv-cp1251.txt"

# --- faulty documents ------------------------------------------------------
# AbiWord reads the .docx's automatic text colour as black and writes it so:
# the whole document, black on the box's navy.
make faulty/abiword-docx.rtf sources/towns.docx AbiWord "abiword --to=rtf -o faulty/abiword-docx.rtf sources/towns.docx"
# AbiWord writes the .odt's 0.6 cm line spacing of one paragraph as exactly
# 4 twips (\sl-4): its lines are drawn over one another.
make faulty/abiword-odt.rtf sources/towns.odt AbiWord "abiword --to=rtf -o faulty/abiword-odt.rtf sources/towns.odt"
lo faulty/lo-link-navy.rtf sources/faulty-link.html "$RTF"
lo faulty/lo-heading-blue.rtf sources/faulty-heading-blue.html "$RTF"
lo faulty/lo-highlight.rtf sources/faulty-highlight.html "$RTF"
make faulty/abiword-highlight.rtf sources/faulty-highlight.html AbiWord \
    "abiword --to=rtf -o faulty/abiword-highlight.rtf sources/faulty-highlight.html"
lo faulty/lo-footnote.rtf sources/faulty-footnote.html "$RTF"
lo faulty/lo-missing-font.rtf sources/faulty-font.html "$RTF"
for name in field-no-result object corrupt-picture; do
    make "faulty/hand-$name.rtf" "sources/$name.body" hand \
        "./hand-rtf.sh '\\ansi\\ansicpg1251' CP1251 sources/$name.body > faulty/hand-$name.rtf"
done
for enc in KOI8-R:koi8r CP866:cp866 MACCYRILLIC:maccyrillic UTF-16:utf16; do
    make "faulty/iconv-${enc#*:}.txt" clean/iconv-cp1251.txt iconv \
        "iconv -f CP1251 -t ${enc%%:*} clean/iconv-cp1251.txt > faulty/iconv-${enc#*:}.txt"
done

# --- reference renderings --------------------------------------------------
# The first page as LibreOffice prints it, at 96 dpi in 32 colours.
for doc in clean/*.rtf clean/*.txt faulty/*.rtf; do
    name=$(basename "${doc%.*}") png=reference/${doc%.*}.png infilter=
    [ "${doc##*.}" = txt ] && infilter="--infilter='Text (encoded):MS_1251,CRLF,,,' "
    make "$png" "$doc" reference \
        "soffice --headless ${infilter}--convert-to pdf --outdir \$HOME $doc && pdftoppm -png -r 96 -f 1 -l 1 -singlefile \$HOME/$name.pdf \$HOME/page && convert-im6.q16 \$HOME/page.png +dither -colors 32 -strip PNG8:$png && optipng -quiet -o2 $png"
done

printf '%s\n' "$manifest" > manifest.tsv

# README.md: what the documents are, then the manifest as a table.
{
    cat <<'MD'
# Descriptions as their authors write them

Descriptions of real length (a few pages of Russian prose about the old
towns north-east of Moscow) as word processors and converters of Debian 12
save them, with the sources they were made from, a few faulty documents, and
LibreOffice's rendering of the first page of each for comparing by eye.
`make-documents.sh` made every file below; `manifest.tsv` is the same table
with tabs. `holds.py FILE` prints what a document holds (the `holds`
column), read from its control words. Run again, LibreOffice orders its
font and colour tables differently and AbiWord writes other pointer values
into its table properties: the bytes change, what the documents hold does
not.

- `sources/`: `towns.fodt` (LibreOffice's flat format), `towns.html` and
  `towns.md` are written by hand and hold the same text: a title, headings
  (outline-numbered in the .fodt), bold, italic and underline, colours,
  Times New Roman, Arial and Courier New, a bulleted and a numbered list
  each with a nested level, a 3 x 3 price table, a link, a footnote, a PNG
  and a JPEG picture (`picture.png`, `picture.jpg`, 120 x 90), characters
  outside cp1251 (₽, Greek, accented Latin) beside — « » № € Ё,
  superscript, subscript, all caps, small caps, proportional and exact line
  spacing, left, centre, right and decimal tab stops, first-line indents and
  all four alignments. HTML has no tab stops and Markdown no colours, fonts,
  caps, line spacing or indents: what each RTF holds is in its row.
  The .fodt and .html hold the pictures in base64, the .md names the
  files. `towns.odt` and `towns.docx` are LibreOffice's saves of
  `towns.fodt`. `merged-table.fodt` is a price table as Writer merges
  its cells: one cell over two rows, one over two columns, cells set at
  the middle and the bottom, a row of at least and one of an exact height.
  `plain.txt` is the text of the plain-text files; the `.body` files are
  the RTF written by hand (by `hand-rtf.sh`), `corrupt.png` a PNG whose
  compressed data is overwritten.
- `clean/`: every producer's RTF of the documents above, which the box
  should show as written (the footnote too), and the checker pass. No producer here writes
  `\ansicpg866` or `\mac\ansicpg10007`, so those two are small RTFs written
  by hand (their font table names no character set, so the code page
  decides), the text turned into the code page by iconv.
- `faulty/`: what the checker should warn about: AbiWord's RTF of
  `towns.docx` (every feature above, but AbiWord reads the automatic text
  colour as black and writes `\cf` black throughout), LibreOffice's default link
  colour (#000080, on the box's navy background), Word's heading blues
  (#2F5496, #1F3864) and black text, light text on a yellow highlight
  (LibreOffice writes it as `\chcbpat`, AbiWord as `\highlight`), a
  footnote, fields with no result, an object with no result, a font the
  system does not have (Izhitsa), a PNG the readers refuse, and plain text
  in KOI8-R, cp866, Mac Cyrillic and UTF-16 (iconv from
  `clean/iconv-cp1251.txt`).
- `reference/`: LibreOffice's print of the first page of each RTF (and of
  the cp1251 text), at 96 dpi, on a white page.

| file | source | producer | holds | command |
|---|---|---|---|---|
MD
    tail -n +2 manifest.tsv | while IFS=$'\t' read -r file source producer holds command; do
        printf '| `%s` | `%s` | %s | %s | `%s` |\n' "$file" "$source" "$producer" "${holds//\\/\\\\}" "${command//|/\\|}"
    done
} > README.md
echo "$(($(wc -l < manifest.tsv) - 1)) files"
