#!/usr/bin/env python3
"""Writes the large hostile data files that scripts/measure-hostile times in
the real window, into the folder given: too large to commit, quick to make.
Each is named for its shape; the table of scripts/measure-hostile says which
data file it stands in for."""
import os
import struct
import sys


def end_of_band_scans(width, height, scans, refine=False):
    """A grey progressive picture of `scans` AC scans (bands 1 to 63) made of
    nothing but end-of-band runs: each costs the decoder a pass over every
    block for a few bytes."""
    out = b"\xff\xd8" + bytes([0xFF, 0xDB, 0, 67, 0]) + bytes([1] * 64)
    out += bytes([0xFF, 0xC2, 0, 11, 8]) + struct.pack(">HH", height, width) + bytes([1, 1, 0x11, 0])
    # AC table 0: the single one-bit code '0' is a run of 2^14 + (14 bits) blocks.
    out += bytes([0xFF, 0xC4, 0, 20, 0x10, 1] + [0] * 15 + [0xE0])
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = ("0" + "1" * 14) * ((blocks + 32766) // 32767)
    bits += "1" * (-len(bits) % 8)
    runs = b"".join(bytes([int(bits[i:i + 8], 2)]) + (b"\0" if bits[i:i + 8] == "11111111" else b"")
                    for i in range(0, len(bits), 8))
    scan = bytes([0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 63, 0x10 if refine else 0]) + runs
    return out + scan * scans + b"\xff\xd9"


def shapes():
    """(file name, bytes) of every shape."""
    yield "scans-eob-1000-9800x9800.jpg", end_of_band_scans(9800, 9800, 1000)
    yield "scans-eob-1001-9800x9800.jpg", end_of_band_scans(9800, 9800, 1001)
    yield "scans-refine-1000-9800x9800.jpg", end_of_band_scans(9800, 9800, 1000, refine=True)
    yield "scans-eob-16-9800x9800.jpg", end_of_band_scans(9800, 9800, 16)
    n = 20000
    yield "fonts-20000-families.rtf", (b"{\\rtf1\\ansi{\\fonttbl" + b"".join(b"{\\f%d Family%d;}" % (i, i) for i in range(n))
                                       + b"}" + b"".join(b"{\\f%d x}" % i for i in range(n)) + b"}")
    yield "fonts-16-alternating-20000-runs.rtf", (b"{\\rtf1\\ansi{\\fonttbl" + b"".join(b"{\\f%d Family%d;}" % (i, i) for i in range(16))
                                                  + b"}" + b"".join(b"{\\f%d x}" % (i % 16) for i in range(n)) + b"}")
    yield "format-flood-2mb.rtf", b"{\\rtf1 " + b"\\b a\\b0 b" * 240000 + b"}"
    yield "sizes-3276.rtf", b"{\\rtf1\\ansi " + b"".join(b"{\\fs%d x}" % i for i in range(1, 3277)) + b"}"
    word = b"abcdefg "
    for mb in (6, 60):
        line = word * (mb * 1024 * 1024 // len(word))
        yield "line-%dmb.txt" % mb, line
        yield "line-%dmb.rtf" % mb, b"{\\rtf1\\ansi " + line + b"}"
    yield "lines-6mb.txt", (word * 10 + b"\r\n") * (6 * 1024 * 1024 // 82)
    # Long texts of short lines, shown in few blocks; and the shapes at the
    # document bound: empty lines, lines of some text, paragraphs that each
    # need a block of their own.
    yield "lines-400000-cp1251.txt", b"".join(("\u0421\u0442\u0440 %d\r\n" % (i % 100000)).encode("cp1251")
                                              for i in range(400000))
    yield "paragraphs-1000000.rtf", b"{\\rtf1\\ansi " + b"".join(b"p%d\\par " % (i % 10) for i in range(1000000)) + b"}"
    yield "lines-empty-2600000.txt", b"\r\n" * 2600000
    yield "lines-64-680000.txt", (b"abcdefg " * 8 + b"\r\n") * 680000
    yield "paragraphs-spaced-200000.rtf", b"{\\rtf1\\ansi\\sa120 " + b"p\\par " * 200000 + b"}"
    entries, size, i = [], 0, 0
    while size < 60 * 1024 * 1024:
        entries.append(b"\\f%d;" % i)
        size += len(entries[-1])
        i += 1
    yield "fonttbl-bare-60mb.rtf", b"{\\rtf1\\ansi{\\fonttbl" + b"".join(entries) + b"}x}"


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in shapes():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
