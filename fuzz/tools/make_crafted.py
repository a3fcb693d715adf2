#!/usr/bin/env python3
"""Writes the hand-made hostile files of the fuzz corpus (bombs, limits,
failure codes) into fuzz/corpus/<target>/. Rerun after changing a case; the
files are committed, so the replay needs no Python."""
import io
import os
import struct
import subprocess
import sys

from make_hostile import end_of_band_scans

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "..", "corpus")
jpeg_seed = os.path.join(here, "..", "..", "tests", "data", "libjpeg-turbo", "testorig.jpg")


def put(target, name, data):
    with open(os.path.join(corpus, target, name), "wb") as f:
        f.write(data)


def bmp(width, height, bpp=24, compression=0, pixels=b"", palette=b"", colors=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(pixels), 2835, 2835, colors, 0)
    offset = 14 + len(info) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + palette + pixels


# --- bitmaps -----------------------------------------------------------------
put("bitmap", "bomb-dimensions-100000x100000.bmp", bmp(100000, 100000, pixels=b"\0" * 64))
put("bitmap", "bomb-dimensions-int-min-height.bmp", bmp(16, -2**31, pixels=b"\0" * 64))
put("bitmap", "bomb-dimensions-1x2e9-1bpp.bmp", bmp(2**31 - 1, 1, bpp=1, pixels=b"\0" * 64,
                                                      palette=b"\0\0\0\0\xff\xff\xff\0", colors=2))
# Just under the pixel limit, RLE8 so the file is tiny: the reader must take
# the picture (it is legal) in one 400 MB block and no more.
rle = b"\x00\x01"  # end of bitmap at once: every pixel keeps colour 0
put("bitmap", "bomb-rle8-10000x9999-tiny.bmp", bmp(10000, 9999, bpp=8, compression=1, pixels=rle,
                                                  palette=b"\x10\x20\x30\0" * 256, colors=256))
put("bitmap", "zero-bytes.bmp", b"")
put("bitmap", "truncated-header.bmp", bmp(8, 8)[:20])
put("bitmap", "not-bm.bmp", b"MZ" + bmp(8, 8)[2:])
put("bitmap", "palette-colours-4e9.bmp", bmp(4, 4, bpp=8, pixels=b"\0" * 16, colors=0xFFFFFFFF))

# --- JPEG ----------------------------------------------------------------------
seed = open(jpeg_seed, "rb").read()
put("jpeg", "code41-empty-file.jpg", b"")
put("jpeg", "code52-not-a-jpeg.jpg", b"GIF89a" + b"\0" * 32)


def segments(data):
    """(marker, payload, entropy data after an SOS) of a JPEG file."""
    out, i = [], 2
    while i < len(data):
        assert data[i] == 0xFF
        marker = data[i + 1]
        if marker == 0xD9:
            break
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        payload = data[i + 4:i + 2 + length]
        i += 2 + length
        entropy = b""
        if marker == 0xDA:
            j = i
            while not (data[j] == 0xFF and data[j + 1] not in (0x00,) and not 0xD0 <= data[j + 1] <= 0xD7):
                j += 1
            entropy = data[i:j]
            i = j
        out.append((marker, payload, entropy))
    return out


def join(segs):
    b = b"\xff\xd8"
    for marker, payload, entropy in segs:
        b += bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload + entropy
    return b + b"\xff\xd9"


def resize_sof(segs, width, height, cut_entropy=True):
    out = []
    for marker, payload, entropy in segs:
        if marker in (0xC0, 0xC1, 0xC2):
            payload = payload[:1] + struct.pack(">HH", height, width) + payload[5:]
        if cut_entropy and marker == 0xDA:
            entropy = entropy[:64]
        out.append((marker, payload, entropy))
    return out


base = segments(seed)
put("jpeg", "bomb-dimensions-65000x65000.jpg", join(resize_sof(base, 65000, 65000)))
# Legal size just under the pixel limit, almost no data: the decoder pads the
# missing data and the picture is shown grey.
put("jpeg", "bomb-baseline-10000x9999-truncated.jpg", join(resize_sof(base, 10000, 9999)))

prog = subprocess.run(["convert", jpeg_seed, "-resize", "48x32!", "-interlace", "JPEG", "-sampling-factor",
                       "2x2", "jpeg:-"], check=True, capture_output=True).stdout
pseg = segments(prog)
put("jpeg", "bomb-progressive-10000x9999-420.jpg", join(resize_sof(pseg, 10000, 9999)))
prog444 = subprocess.run(["convert", jpeg_seed, "-resize", "48x32!", "-interlace", "JPEG", "-sampling-factor",
                          "1x1", "jpeg:-"], check=True, capture_output=True).stdout
put("jpeg", "bomb-progressive-10000x9999-444.jpg", join(resize_sof(segments(prog444), 10000, 9999)))
# Their first scans alone. At 4:4:4 the store of the coefficients is past
# the scan work budget by itself (and would be past the decoder's memory);
# at 4:2:0 it is within both, and only a full-size decode, which adds the
# pixels, runs out of memory.
seg444 = resize_sof(segments(prog444), 10000, 9999)
first_scan = [i for i, s in enumerate(seg444) if s[0] == 0xDA][0]
put("jpeg", "bomb-progressive-10000x9999-444-one-scan.jpg", join(seg444[:first_scan + 1]))
seg420 = resize_sof(pseg, 10000, 9999)
first_scan = [i for i, s in enumerate(seg420) if s[0] == 0xDA][0]
put("jpeg", "bomb-progressive-10000x9999-420-one-scan.jpg", join(seg420[:first_scan + 1]))
# The last scan again and again: each repeat is a legal (if bogus) refinement
# that costs a pass over the coefficients; past the scan limit the decode fails.
last_scan = [s for s in pseg if s[0] == 0xDA][-1]
put("jpeg", "code19-progressive-1100-scans.jpg", join(pseg + [last_scan] * 1100))
# The scan work budget: 32 passes a block (a refinement of a whole band
# weighs as five), and 40 million block visits with the coefficient store.
put("jpeg", "scans-eob-32-512x384.jpg", end_of_band_scans(512, 384, 32))
put("jpeg", "bomb-scans-eob-33-512x384.jpg", end_of_band_scans(512, 384, 33))
put("jpeg", "bomb-scans-refine-7-512x384.jpg", end_of_band_scans(512, 384, 7, refine=True))
put("jpeg", "bomb-scans-eob-1000-9800x9800.jpg", end_of_band_scans(9800, 9800, 1000))

# The 8-bit seed relabelled as 12-bit, which this decoder build refuses.
put("jpeg", "code15-precision-12bit.jpg",
    join([(m, bytes([12]) + p[1:] if m == 0xC0 else p, e) for m, p, e in base]))

# --- icons -------------------------------------------------------------------


def ico(entries, images):
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    dirs, body = b"", b""
    for (w, h, bpp), image in zip(entries, images):
        dirs += struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, 1, bpp, len(image), offset + len(body))
        body += image
    return head + dirs + body


def dib(width, height2, bpp=32):
    return struct.pack("<IiiHHIIiiII", 40, width, height2, 1, bpp, 0, 0, 0, 0, 0, 0)


put("icon", "bomb-dib-60000x60000.ico", ico([(0, 0, 32)], [dib(60000, 120000) + b"\0" * 64]))
put("icon", "bomb-count-65535-entries.ico", struct.pack("<HHH", 0, 1, 65535) + b"\0" * 64)
put("icon", "entry-offset-past-end.ico", struct.pack("<HHH", 0, 1, 1) +
    struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, 0x7FFFFFFF, 0x7FFFFFF0))

# --- rich text -----------------------------------------------------------------
put("richtext", "bomb-nesting-100000.rtf", b"{\\rtf1 " + b"{" * 100000 + b"x" + b"}" * 100000 + b"}")
put("richtext", "bomb-nesting-unclosed-100000.rtf", b"{\\rtf1 " + b"{\\b" * 100000)
put("richtext", "bomb-bin-huge.rtf", b"{\\rtf1 a\\bin99999999999999999999 bc}")
put("richtext", "bomb-bin-2gb.rtf", b"{\\rtf1 a\\bin2147483647 bc}")
put("richtext", "bomb-bin-negative.rtf", b"{\\rtf1 a\\bin-5 bc}")
put("richtext", "bomb-numeric-parameters.rtf",
    b"{\\rtf1\\ansi\\ansicpg99999999999\\deff-2147483649{\\fonttbl{\\f0\\fcharset2147483648 A;}}"
    b"\\fs99999999999999999999\\li-9223372036854775808\\fi2147483647\\sb-2147483648\\sa4294967296"
    b"\\uc2147483647\\u-99999999999 x\\u2147483647 y\\'zz\\'f}")
put("richtext", "bomb-table-indexes.rtf",
    b"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f-1 Neg;}{\\f2147483647 Big;}}{\\colortbl;\\red1\\green2\\blue3;}"
    b"\\f999\\cf999\\cb-1\\highlight2147483647\\f2147483647\\cf-2147483648 text}")
put("richtext", "bomb-colortbl-huge.rtf", b"{\\rtf1{\\colortbl" + b";" * 300000 + b"}\\cf299999 x}")
put("richtext", "bomb-paragraph-flood-100000.rtf", b"{\\rtf1 " + b"\\par" * 100000 + b"}")
put("richtext", "bomb-format-flood-100000.rtf", b"{\\rtf1 " + b"\\b a\\b0 b" * 50000 + b"}")
put("richtext", "not-rtf-leading-blank.rtf", b" {\\rtf1 x}")
put("richtext", "binary-with-nul.bin", b"{\\rtx\0\0\0")

# --- plain text ------------------------------------------------------------------
put("plaintext", "bomb-line-end-flood-200000.txt", b"\r" * 200000)
put("plaintext", "mixed-line-ends.txt", b"a\r\nb\nc\rd\n\r\xc0\xff")

# --- descriptions in the box -----------------------------------------------------
# Small forms of the shapes that froze the box: many distinct fonts and
# sizes, one long line, a font table of bare entries. The measured sizes
# (20,000 families, 6 and 60 MB lines) are made by scripts/measure-hostile.
os.makedirs(os.path.join(corpus, "layout"), exist_ok=True)
# Past 100,000 paragraphs the box packs those that look alike into shared
# blocks: empty ones, among them a change of format, a spaced paragraph and
# a list item now and then.
put("layout", "paragraphs-packed-110000.rtf", b"{\\rtf1\\ansi " + b"".join(
    b"{\\b x}\\par " if i % 10000 == 0 else b"\\sa60 y\\par\\pard " if i % 7000 == 0
    else b"{\\listtext 1.\\tab}z\\par " if i % 9000 == 0 else b"\\par" for i in range(110000)) + b"}")
put("layout", "fonts-300-families.rtf", b"{\\rtf1\\ansi{\\fonttbl" + b"".join(b"{\\f%d Family%d;}" % (i, i) for i in range(300))
    + b"}" + b"".join(b"{\\f%d x}" % i for i in range(300)) + b"}")
put("layout", "sizes-300.rtf", b"{\\rtf1\\ansi " + b"".join(b"{\\fs%d x}" % i for i in range(1, 301)) + b"}")
put("layout", "line-40k.txt", b"abcdefg " * 5000)
put("layout", "line-40k-no-spaces.rtf", b"{\\rtf1\\ansi\\qj\\fi300\\sa120 " + b"\\u8364?" * 20000 + b"}")
put("layout", "fonttbl-bare-20000.rtf", b"{\\rtf1{\\fonttbl" + b"".join(b"\\f%d;" % i for i in range(20000)) + b"}\\f19999 x}")
print("written")
