#!/usr/bin/env bash
# Remakes the compatibility corpus: coats of arms, photos and descriptions as
# common tools on Debian 12 write them, from the pictures and text in
# sources/. Writes manifest.tsv (read by the corpus tests) and README.md.
#
# The test suite never runs this; the files it makes are committed. To run
# it, install the producers first:
#   apt-get install --no-install-recommends imagemagick graphicsmagick netpbm \
#     gimp python3-pil ffmpeg libjpeg-turbo-progs libimage-exiftool-perl \
#     libreoffice-writer-nogui libreoffice-draw-nogui pandoc abiword
#
# With --sources DEMO_DATA it first remakes sources/ from the demo data
# set's Yaroslavl arms and first photo.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C.UTF-8
export HOME="$(mktemp -d)" # LibreOffice and GIMP keep a profile there
trap 'rm -rf "$HOME"' EXIT
IM=convert-im6.q16
PY=/usr/bin/python3

if [ "${1:-}" = --sources ]; then
    demo=$2
    mkdir -p sources
    # 39 x 43 (odd widths show row padding faults): 39 colours, 5 colours
    # (for 4-bit layouts) and black and white (for 1-bit layouts).
    $IM "$demo/yaroslavl_gerb.bmp" -resize 39x43! +dither -colors 40 -type TrueColor PNG24:sources/arms.png
    $IM "$demo/yaroslavl_gerb.bmp" -filter point -resize 39x43! -type TrueColor PNG24:sources/arms-5.png
    $IM sources/arms-5.png -colorspace gray -threshold 60% -type TrueColor PNG24:sources/arms-mono.png
    # 157 x 117: partial blocks at the right and bottom edges in every
    # subsampling.
    $IM "$demo/spaso_preobrazh.jpg" -resize 157x117! -type TrueColor PNG24:sources/photo.png
    $PY -c "import base64; png = base64.b64encode(open('sources/arms.png', 'rb').read()).decode(); print(f'<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"39px\" height=\"43px\" viewBox=\"0 0 39 43\"><image width=\"39\" height=\"43\" xlink:href=\"data:image/png;base64,{png}\"/></svg>')" > sources/arms.svg
    $PY -c "from PIL import ImageCms; open('sources/srgb.icc', 'wb').write(ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes())"
fi

version() { dpkg-query -W -f='${Version}' "$1"; }
declare -A VERSION=(
    [ImageMagick]="imagemagick-6.q16 $(version imagemagick-6.q16)"
    [GraphicsMagick]="graphicsmagick $(version graphicsmagick)"
    [netpbm]="netpbm $(version netpbm)"
    [GIMP]="gimp $(version gimp)"
    [PIL]="python3-pil $(version python3-pil)"
    [ffmpeg]="ffmpeg $(version ffmpeg)"
    [libjpeg-turbo]="libjpeg-turbo-progs $(version libjpeg-turbo-progs)"
    [exiftool]="libimage-exiftool-perl $(version libimage-exiftool-perl)"
    [LibreOffice]="libreoffice-writer-nogui $(version libreoffice-writer-nogui)"
    [LibreOffice Draw]="libreoffice-draw-nogui $(version libreoffice-draw-nogui)"
    [pandoc]="pandoc $(version pandoc)"
    [AbiWord]="abiword $(version abiword)"
    [iconv]="libc-bin $(version libc-bin)"
)

# What a file holds, read from its own headers.
layout() {
    $PY - "$1" <<'PYEOF'
import struct, sys
path = sys.argv[1]
d = open(path, 'rb').read()
if path.endswith('.bmp'):
    size, off, hs = struct.unpack_from('<I4xII', d, 2)
    names = {12: 'OS/2 1.x', 16: 'OS/2 2.x', 64: 'OS/2 2.x', 40: 'V3', 52: 'V3 + RGB masks',
             56: 'V3 + RGBA masks', 108: 'V4', 124: 'V5'}
    if hs == 12:
        w, h, planes, bpp = struct.unpack_from('<HHHH', d, 18)
        comp = 0
    else:
        w, h, planes, bpp, comp = struct.unpack_from('<iiHHI', d, 18)
    text = f'{names.get(hs, hs)} header, {bpp}-bit'
    text += {0: '', 1: ' RLE8', 2: ' RLE4', 3: ' bitfields', 6: ' alpha bitfields'}.get(comp, f' compression {comp}')
    if comp in (3, 6):
        masks = struct.unpack_from('<IIII', d, 54)
        n = 4 if (hs >= 56 or comp == 6) and masks[3] else 3
        text += ' ' + '/'.join('%X' % m for m in masks[:n])
    elif bpp <= 8:
        text += ' palette'
    if h < 0:
        text += ', top-down'
    if size != len(d):
        text += f', declares {size} bytes'
    print(text)
elif path.endswith('.jpg'):
    sof = {0xc0: 'baseline', 0xc1: 'extended sequential', 0xc2: 'progressive', 0xc9: 'arithmetic',
           0xca: 'progressive arithmetic'}
    p, parts, apps = 2, [], []
    while p + 4 <= len(d) and d[p] == 0xff:
        m = d[p + 1]
        n = struct.unpack_from('>H', d, p + 2)[0]
        if m in sof:
            count = d[p + 9]
            factors = ','.join(f'{d[p + 11 + 3 * i] >> 4}x{d[p + 11 + 3 * i] & 15}' for i in range(count))
            parts.append(f'{sof[m]}, ' + ('grey' if count == 1 else f'{count} components {factors}'))
        elif m == 0xdd:
            parts.append('restart interval %d' % struct.unpack_from('>H', d, p + 4)[0])
        elif 0xe1 <= m <= 0xef:
            tag = d[p + 4:p + 16].split(b'\0')[0].decode('latin1')
            if m == 0xee:
                tag += f' (transform {d[p + 15]})'
            apps.append(f'APP{m - 0xe0} {tag}')
        if m == 0xda:
            break
        p += 2 + n
    print('; '.join(parts + apps))
else:
    kind = 'RTF' if d.startswith(b'{\\rtf') else 'plain cp1251'
    if kind != 'RTF':
        rest = d.replace(b'\r\n', b'')
        ends = [e for e, found in (('CRLF', b'\r\n' in d), ('LF', b'\n' in rest), ('CR', b'\r' in rest)) if found]
        kind += ', ' + ' and '.join(ends) + ' line ends'
    print(kind)
PYEOF
}

rm -rf arms photos descriptions
mkdir -p arms photos descriptions
manifest=$'file\tcheck\treference\ttolerance\tproducer\tlayout\tcommand'

# make FILE CHECK REFERENCE TOLERANCE PRODUCER COMMAND
#   CHECK: colour (the picture matches REFERENCE within TOLERANCE, the mean
#   difference of a channel), grey (its brightness does), text (the box
#   shows the paragraphs of REFERENCE). The tolerances leave room for what
#   the layout loses (16-bit and 12-bit colour, a fixed palette) and for
#   JPEG's loss.
make() {
    local file=$1 check=$2 reference=$3 tolerance=$4 producer=$5 command=$6
    bash -c "$command" >/dev/null 2>&1 </dev/null || { echo "failed: $command" >&2; exit 1; }
    [ -s "$file" ] || { echo "nothing written: $command" >&2; exit 1; }
    manifest+=$'\n'"$file"$'\t'"$check"$'\t'"$reference"$'\t'"$tolerance"$'\t'"${VERSION[$producer]}"$'\t'"$(layout "$file")"$'\t'"$command"
}

A=sources/arms.png A5=sources/arms-5.png AM=sources/arms-mono.png P=sources/photo.png

# --- coats of arms -------------------------------------------------------
im() { make "arms/$1" colour "$2" "$3" ImageMagick "$IM $4arms/$1"; }
im im-v3-1.bmp "$AM" 1 "$AM -compress None -type Bilevel BMP3:"
im im-v4-1.bmp "$AM" 1 "$AM -compress None -type Bilevel BMP:"
im im-v3-4.bmp "$A5" 1 "$A5 -compress None -type Palette BMP3:"
im im-v5-4.bmp "$A5" 1 "$A5 -compress None -type Palette BMP:"
im im-v3-8.bmp "$A" 1 "$A -compress None -type Palette BMP3:"
im im-v5-8.bmp "$A" 1 "$A -compress None -type Palette BMP:"
im im-v3-rle8.bmp "$A" 1 "$A -compress RLE -type Palette BMP3:"
im im-v5-rle8.bmp "$A" 1 "$A -compress RLE -type Palette BMP:"
im im-v3-rle8-5.bmp "$A5" 1 "$A5 -compress RLE -type Palette BMP3:"
im im-v3-24.bmp "$A" 1 "$A -compress None -type TrueColor BMP3:"
im im-v5-24.bmp "$A" 1 "$A -compress None -type TrueColor BMP:"
im im-v5-565.bmp "$A" 8 "$A -compress None -type TrueColor -define bmp:subtype=RGB565 BMP:"
im im-v5-555.bmp "$A" 8 "$A -compress None -type TrueColor -define bmp:subtype=RGB555 BMP:"
im im-v5-1555.bmp "$A" 8 "$A -compress None -alpha on -type TrueColorAlpha -define bmp:subtype=ARGB1555 BMP:"
im im-v5-4444.bmp "$A" 16 "$A -compress None -alpha on -type TrueColorAlpha -define bmp:subtype=ARGB4444 BMP:"
im im-v5-32.bmp "$A" 1 "$A -compress None -alpha on -type TrueColorAlpha BMP:"
im im-os2-1.bmp "$AM" 1 "$AM -compress None -type Bilevel BMP2:"
im im-os2-4.bmp "$A5" 1 "$A5 -compress None -type Palette BMP2:"
im im-os2-8.bmp "$A" 1 "$A -compress None -type Palette BMP2:"
im im-os2-24.bmp "$A" 1 "$A -compress None -type TrueColor BMP2:"

gm() { make "arms/$1" colour "$2" "$3" GraphicsMagick "gm convert $4arms/$1"; }
gm gm-v3-1.bmp "$AM" 1 "$AM -compress None -type Bilevel BMP3:"
gm gm-v3-4.bmp "$A5" 1 "$A5 -compress None -type Palette BMP3:"
gm gm-v3-8.bmp "$A" 1 "$A -compress None -type Palette BMP3:"
gm gm-v4-8.bmp "$A" 1 "$A -compress None -type Palette BMP:"
gm gm-v3-rle8.bmp "$A" 1 "$A -compress RLE -type Palette BMP3:"
gm gm-v4-rle8.bmp "$A" 1 "$A -compress RLE -type Palette BMP:"
gm gm-v3-24.bmp "$A" 1 "$A -compress None -type TrueColor BMP3:"
gm gm-v4-24.bmp "$A" 1 "$A -compress None -type TrueColor BMP:"
gm gm-v4-32.bmp "$A" 1 "$A -compress None -type TrueColorMatte BMP:"
gm gm-os2-1.bmp "$AM" 1 "$AM -compress None -type Bilevel BMP2:"
gm gm-os2-8.bmp "$A" 1 "$A -compress None -type Palette BMP2:"
gm gm-os2-24.bmp "$A" 1 "$A -compress None -type TrueColor BMP2:"

np() { make "arms/$1" colour "$2" 1 netpbm "pngtopnm $2 | ppmtobmp $3 > arms/$1"; }
np np-v3-1.bmp "$AM" "-windows -bpp 1"
np np-v3-4.bmp "$A5" "-windows -bpp 4"
np np-v3-8.bmp "$A" "-windows -bpp 8"
np np-v3-24.bmp "$A" "-windows -bpp 24"
np np-os2-1.bmp "$AM" "-os2 -bpp 1"
np np-os2-4.bmp "$A5" "-os2 -bpp 4"
np np-os2-8.bmp "$A" "-os2 -bpp 8"
np np-os2-24.bmp "$A" "-os2 -bpp 24"

pil() { make "arms/$1" "$2" "$3" 1 PIL "$PY -c \"from PIL import Image; Image.open('$3')$4.save('arms/$1')\""; }
pil pil-v3-1.bmp colour "$AM" ".convert('1')"
pil pil-v3-8.bmp colour "$A" ".convert('RGB').quantize(256)"
pil pil-v3-8-grey.bmp grey "$A" ".convert('L')"
pil pil-v3-24.bmp colour "$A" ".convert('RGB')"
pil pil-v3-32.bmp colour "$A" ".convert('RGBA')"

# ffmpeg dithers into its fixed 3-3-2 palette for pal8 and rgb8.
ff() { make "arms/$1" "$2" "$3" "$4" ffmpeg "ffmpeg -loglevel error -y -i $3 -pix_fmt $5 arms/$1"; }
ff ff-v3-1.bmp colour "$AM" 1 monob
ff ff-v3-8.bmp colour "$A" 16 pal8
ff ff-v3-8-grey.bmp grey "$A" 1 gray
ff ff-v3-8-rgb8.bmp colour "$A" 16 rgb8
ff ff-v3-555.bmp colour "$A" 8 rgb555le
ff ff-v3-565.bmp colour "$A" 8 rgb565le
ff ff-v3-444.bmp colour "$A" 16 rgb444le
ff ff-v3-24.bmp colour "$A" 1 bgr24
ff ff-v3-32.bmp colour "$A" 1 bgra

# GIMP's batch mode: file-bmp-save2 with use-rle, write-color-space and
# rgb-format (0 565, 1 5551, 2 555, 3 888, 4 8888, 5 X888); indexed
# images are converted first without dithering.
gimp() {
    local file=$1 ref=$2 tol=$3 rle=$4 space=$5 format=$6 colours=${7:-} prep=""
    case "$colours" in
    mono) prep='(gimp-image-convert-indexed img CONVERT-DITHER-NONE CONVERT-PALETTE-MONO 2 FALSE FALSE "")' ;;
    "") ;;
    *) prep="(gimp-image-convert-indexed img CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE $colours FALSE FALSE \"\")" ;;
    esac
    case "$format" in 1 | 4) prep+=' (gimp-layer-add-alpha (car (gimp-image-get-active-layer img)))' ;; esac
    local script="(let* ((img (car (file-png-load RUN-NONINTERACTIVE \"$ref\" \"$ref\")))) $prep (file-bmp-save2 RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img)) \"arms/$file\" \"arms/$file\" $rle $space $format) (gimp-image-delete img))"
    make "arms/$file" colour "$ref" "$tol" GIMP "gimp-console -i -n -d -f --batch-interpreter plug-in-script-fu-eval -b '$script' -b '(gimp-quit 0)'"
}
gimp gimp-v3-1.bmp "$AM" 1 0 1 0 mono
gimp gimp-v3-4.bmp "$A5" 1 0 1 0 16
gimp gimp-v3-rle4.bmp "$A5" 1 1 1 0 16
gimp gimp-v3-8.bmp "$A" 1 0 1 0 256
gimp gimp-v3-rle8.bmp "$A" 1 1 1 0 256
gimp gimp-v5-rle8.bmp "$A" 1 1 0 0 256
gimp gimp-v3-24.bmp "$A" 1 0 1 3
gimp gimp-v5-24.bmp "$A" 1 0 0 3
gimp gimp-v3-565.bmp "$A" 8 0 1 0
gimp gimp-v5-565.bmp "$A" 8 0 0 0
gimp gimp-v3-555.bmp "$A" 8 0 1 2
gimp gimp-v3-5551.bmp "$A" 8 0 1 1
gimp gimp-v3-8888.bmp "$A" 1 0 1 4
gimp gimp-v3-x888.bmp "$A" 1 0 1 5

# LibreOffice Draw takes its page size from the SVG (39 x 43 px come out as
# 40 x 44) and declares a file size larger than it writes (24-bit pixels
# counted at four bytes, RLE8 at their uncompressed size). PIL, ffmpeg and
# GIMP show these pictures (ImageMagick and GraphicsMagick refuse them); the
# reference is PIL's decode. Color: 1 black and white, 6 256 colours, 7 256
# greys.
lodraw() {
    local file=$1 options=${2:+":{\"Color\":{\"type\":\"long\",\"value\":\"$2\"},\"RLE_Coding\":{\"type\":\"boolean\",\"value\":\"$3\"}}"}
    local decoded=sources/${file%.bmp}-decoded.png
    make "arms/$file" colour "$decoded" 1 "LibreOffice Draw" \
        "soffice --headless --convert-to 'bmp${options:+:draw_bmp_Export$options}' --outdir \$HOME sources/arms.svg && mv \$HOME/arms.bmp arms/$file"
    $PY -c "from PIL import Image; Image.open('arms/$file').convert('RGB').save('$decoded')"
}
lodraw lo-draw-v3-24.bmp
lodraw lo-draw-v3-1.bmp 1 false
lodraw lo-draw-v3-8.bmp 6 false
lodraw lo-draw-v3-rle8.bmp 6 true
lodraw lo-draw-v3-rle8-grey.bmp 7 true

# --- photos ----------------------------------------------------------------
cj() { make "photos/$1" "$2" "$P" "$3" libjpeg-turbo "pngtopnm $P | cjpeg -quality 85 $4 -outfile photos/$1"; }
cj cj-baseline.jpg colour 6 ""
cj cj-progressive.jpg colour 6 "-progressive"
cj cj-grey.jpg grey 6 "-grayscale"
cj cj-444.jpg colour 6 "-sample 1x1"
cj cj-422.jpg colour 6 "-sample 2x1"
cj cj-420.jpg colour 6 "-sample 2x2"
cj cj-411.jpg colour 6 "-sample 4x1"
cj cj-440.jpg colour 6 "-sample 1x2"
cj cj-410.jpg colour 6 "-sample 4x2"
cj cj-restart-rows.jpg colour 6 "-restart 1"
cj cj-restart-blocks.jpg colour 6 "-restart 5B"
cj cj-arithmetic.jpg colour 6 "-arithmetic"
cj cj-arithmetic-progressive.jpg colour 6 "-arithmetic -progressive"
cj cj-optimised.jpg colour 6 "-optimize"
cj cj-rgb.jpg colour 6 "-rgb"
cj cj-float.jpg colour 6 "-dct float -smooth 10"
jt() { make "photos/$1" "$2" "$P" 6 libjpeg-turbo "jpegtran $3 -outfile photos/$1 photos/cj-baseline.jpg"; }
jt jt-progressive.jpg colour "-progressive"
jt jt-arithmetic.jpg colour "-arithmetic"
jt jt-restart.jpg colour "-restart 2"
jt jt-grey.jpg grey "-grayscale"

imj() { make "photos/$1" "$2" "$3" "$4" ImageMagick "$IM $P -quality 85 $5 photos/$1"; }
imj im-baseline.jpg colour "$P" 6 ""
imj im-progressive.jpg colour "$P" 6 "-interlace Plane"
imj im-grey.jpg grey "$P" 6 "-colorspace Gray"
imj im-444.jpg colour "$P" 6 "-sampling-factor 4:4:4"
imj im-422.jpg colour "$P" 6 "-sampling-factor 4:2:2"
imj im-420.jpg colour "$P" 6 "-sampling-factor 4:2:0"
imj im-411.jpg colour "$P" 6 "-sampling-factor 4:1:1"
imj im-440.jpg colour "$P" 6 "-sampling-factor 4:4:0"
imj im-cmyk.jpg colour "$P" 6 "-colorspace CMYK"
imj im-icc.jpg colour "$P" 6 "-profile sources/srgb.icc"

gmj() { make "photos/$1" "$2" "$3" "$4" GraphicsMagick "gm convert $P -quality 85 $5 photos/$1"; }
gmj gm-baseline.jpg colour "$P" 6 ""
gmj gm-progressive.jpg colour "$P" 6 "-interlace Line"
gmj gm-grey.jpg grey "$P" 6 "-colorspace Gray"
gmj gm-444.jpg colour "$P" 6 "-sampling-factor 1x1"
gmj gm-422.jpg colour "$P" 6 "-sampling-factor 2x1"
gmj gm-411.jpg colour "$P" 6 "-sampling-factor 4x1"
gmj gm-440.jpg colour "$P" 6 "-sampling-factor 1x2"
# GraphicsMagick turns RGB into CMYK without black generation and marks
# the file as plain (not inverted) Adobe CMYK: every decoder shows it
# darker than the source, so it is checked against ImageMagick's decode.
gmj gm-cmyk.jpg colour sources/gm-cmyk-decoded.png 6 "-colorspace CMYK"
$IM photos/gm-cmyk.jpg -colorspace sRGB -type TrueColor PNG24:sources/gm-cmyk-decoded.png

pilj() { make "photos/$1" "$2" "$P" 6 PIL "$PY -c \"from PIL import Image, ImageCms; im = Image.open('$P').convert('RGB'); $3\""; }
pilj pil-baseline.jpg colour "im.save('photos/pil-baseline.jpg', quality=85)"
pilj pil-progressive.jpg colour "im.save('photos/pil-progressive.jpg', quality=85, progressive=True)"
pilj pil-grey.jpg grey "im.convert('L').save('photos/pil-grey.jpg', quality=85)"
pilj pil-444.jpg colour "im.save('photos/pil-444.jpg', quality=85, subsampling=0)"
pilj pil-422.jpg colour "im.save('photos/pil-422.jpg', quality=85, subsampling=1)"
pilj pil-cmyk.jpg colour "im.convert('CMYK').save('photos/pil-cmyk.jpg', quality=85)"
pilj pil-icc.jpg colour "im.save('photos/pil-icc.jpg', quality=85, icc_profile=ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes())"
pilj pil-exif.jpg colour "e = Image.Exif(); e[0x010f] = 'ORVENTO'; e[0x0110] = 'test'; e[0x0132] = '2026:12:20 10:00:00'; im.save('photos/pil-exif.jpg', quality=85, exif=e.tobytes())"

ffj() { make "photos/$1" colour "$P" 6 ffmpeg "ffmpeg -loglevel error -y -i $P -pix_fmt $2 -q:v 3 photos/$1"; }
ffj ff-420.jpg yuvj420p
ffj ff-422.jpg yuvj422p
ffj ff-444.jpg yuvj444p

# file-jpeg-save: quality smoothing optimize progressive comment subsampling
# (0 4:2:0, 1 4:2:2, 2 4:4:4, 3 4:4:0) baseline restart dct.
gimpj() {
    local file=$1 check=$2 args=$3 prep=${4:-}
    local script="(let* ((img (car (file-png-load RUN-NONINTERACTIVE \"$P\" \"$P\")))) $prep (file-jpeg-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img)) \"photos/$file\" \"photos/$file\" $args) (gimp-image-delete img))"
    make "photos/$file" "$check" "$P" 6 GIMP "gimp-console -i -n -d -f --batch-interpreter plug-in-script-fu-eval -b '$script' -b '(gimp-quit 0)'"
}
gimpj gimp-baseline.jpg colour '0.85 0 0 0 "" 0 1 0 0'
gimpj gimp-progressive.jpg colour '0.85 0 1 1 "" 0 0 0 0'
gimpj gimp-444.jpg colour '0.85 0 0 0 "" 2 1 0 0'
gimpj gimp-422.jpg colour '0.85 0 0 0 "" 1 1 0 0'
gimpj gimp-440.jpg colour '0.85 0 0 0 "" 3 1 0 0'
gimpj gimp-restart.jpg colour '0.85 0 0 0 "" 0 1 3 0'
gimpj gimp-comment.jpg colour '0.85 0 1 0 "Ярославль" 0 1 0 0'
gimpj gimp-grey.jpg grey '0.85 0 0 0 "" 0 1 0 0' '(gimp-image-convert-grayscale img)'

# EXIF with a thumbnail (a whole JPEG inside APP1) and a camera's tags.
make photos/exiftool-thumbnail.jpg colour "$P" 6 exiftool \
    "cp photos/cj-baseline.jpg photos/exiftool-thumbnail.jpg && $IM $P -resize 40x30 \$HOME/thumb.jpg && exiftool -q -overwrite_original -Make=ORVENTO -Model=test -Orientation#=1 -DateTimeOriginal='2026:12:20 10:00:00' '-ThumbnailImage<=\$HOME/thumb.jpg' photos/exiftool-thumbnail.jpg"

# --- descriptions ----------------------------------------------------------
D=sources/description.html
make descriptions/lo-writer.rtf text "$D" 0 LibreOffice \
    "soffice --headless --convert-to 'rtf:Rich Text Format' --outdir descriptions $D && mv descriptions/description.rtf descriptions/lo-writer.rtf"
make descriptions/lo-writer-odt.rtf text "$D" 0 LibreOffice \
    "soffice --headless --convert-to odt --outdir \$HOME $D && soffice --headless --convert-to 'rtf:Rich Text Format' --outdir descriptions \$HOME/description.odt && mv descriptions/description.rtf descriptions/lo-writer-odt.rtf"
make descriptions/pandoc.rtf text "$D" 0 pandoc "pandoc -s -f html -t rtf -o descriptions/pandoc.rtf $D"
make descriptions/pandoc-markdown.rtf text "$D" 0 pandoc "pandoc -s -f markdown -t rtf -o descriptions/pandoc-markdown.rtf sources/description.md"
make descriptions/abiword.rtf text "$D" 0 AbiWord "abiword --to=rtf -o descriptions/abiword.rtf $D"
for ends in CRLF LF CR; do
    lower=${ends,,}
    make "descriptions/lo-writer-cp1251-$lower.txt" text "$D" 0 LibreOffice \
        "soffice --headless --convert-to 'txt:Text (encoded):MS_1251,$ends,,,' --outdir \$HOME $D && mv \$HOME/description.txt descriptions/lo-writer-cp1251-$lower.txt"
done
make descriptions/iconv-cp1251-crlf.txt text "$D" 0 iconv "pandoc -f html -t plain --wrap=none $D | iconv -f UTF-8 -t CP1251 | sed 's/\$/\r/' > descriptions/iconv-cp1251-crlf.txt"
make descriptions/iconv-cp1251-lf.txt text "$D" 0 iconv "pandoc -f html -t plain --wrap=none $D | iconv -f UTF-8 -t CP1251 > descriptions/iconv-cp1251-lf.txt"
make descriptions/iconv-cp1251-cr.txt text "$D" 0 iconv "pandoc -f html -t plain --wrap=none $D | iconv -f UTF-8 -t CP1251 | tr '\n' '\r' > descriptions/iconv-cp1251-cr.txt"

printf '%s\n' "$manifest" > manifest.tsv

# README.md: what the corpus is, then the manifest as a table.
{
    cat <<'MD'
# Files as common tools write them

Coats of arms, photos and descriptions written by the image converters,
image libraries, an image editor's batch mode, the netpbm tools, JPEG
encoders, word processors and document converters of Debian 12, from the
pictures and text in `sources/` (the demo data set's Yaroslavl arms and
first photo, made smaller; a short Cyrillic description). The brochure must
show every one of them: `tests/ui/compat_corpus_test.cpp` opens each in
the town window in place of Yaroslavl's arms, photo or description and
compares what it shows with the reference (the `check` and `reference`
columns; `tolerance` is the largest mean difference of a colour channel, 0
to 255, or of the brightness for `grey`, between the control and the
reference stretched to it by repeating pixels), and
`tests/tools/check` runs `orvento-check` over them.

`make-corpus.sh` made every file (`make-corpus.sh --sources DEMO_DATA` also
remakes `sources/`); `manifest.tsv` is the table below in the form the tests
read. `sources/srgb.icc` is an sRGB profile made by PIL's ImageCms
(`ImageCms.createProfile('sRGB')`); `sources/gm-cmyk-decoded.png` is
ImageMagick's decode of `photos/gm-cmyk.jpg` (`convert-im6.q16
photos/gm-cmyk.jpg -colorspace sRGB PNG24:sources/gm-cmyk-decoded.png`),
`sources/lo-draw-*-decoded.png` PIL's decodes of `arms/lo-draw-*.bmp`, and
`sources/arms.svg` holds `sources/arms.png` for LibreOffice Draw.

| file | check | producer | layout | command |
|---|---|---|---|---|
MD
    tail -n +2 manifest.tsv | while IFS=$'\t' read -r file check reference tolerance producer layout command; do
        printf '| `%s` | %s | %s | %s | `%s` |\n' "$file" "$check" "$producer" "$layout" "${command//|/\\|}"
    done
} > README.md
echo "$(($(wc -l < manifest.tsv) - 1)) files"
