#!/usr/bin/env python3
"""Prints what a corpus document holds, read from its own control words.

For an RTF file: fonts, headings, emphasis, colours, lists, tables, links,
footnotes, pictures, the characters outside cp1251, super- and subscript,
caps, line spacing, tab stops, indents, alignment and the code page. For a
plain-text file: its encoding, from its byte-order mark or its name; for a
picture its size.
"""
import re
import struct
import sys

CHECKED = '—«»№€Ё₽'


def groups(data, word):
    """The text of every group opening with the control word (braces matched)."""
    out = []
    for m in re.finditer(rb'\{\\(?:\*\\)?' + word + rb'(?![a-z])', data):
        depth, i = 0, m.start()
        while i < len(data):
            c = data[i:i + 1]
            if c == b'\\':
                i += 2
                continue
            if c == b'{':
                depth += 1
            elif c == b'}':
                depth -= 1
                if depth == 0:
                    break
            i += 1
        out.append(data[m.start():i + 1])
    return out


def fonts(data):
    """Font numbers to names, from the font table."""
    names = {}
    for table in groups(data, rb'fonttbl'):
        for number, entry in re.findall(rb'\{\\f(\d+)([^{}]*(?:\{[^{}]*\}[^{}]*)*)\}', table[1:]):
            entry = re.sub(rb'\{[^{}]*\}', b'', entry)
            name = re.sub(rb'\\[a-z]+-?\d* ?', b'', entry).strip().rstrip(b';').strip()
            if name:
                names[int(number)] = name.decode('latin-1')
    return names


def text_of(data, codepage):
    """The document's characters: \\uN and \\'hh (in the code page) decoded."""
    chars = []
    for m in re.finditer(rb"\\u(-?\d+)|\\'([0-9a-fA-F]{2})", data):
        if m.group(1):
            n = int(m.group(1))
            chars.append(chr(n + 65536 if n < 0 else n))
        else:
            chars.append(bytes([int(m.group(2), 16)]).decode(codepage, 'replace'))
    return ''.join(chars)


TABLES = (rb'fonttbl', rb'colortbl', rb'stylesheet', rb'listtable', rb'listoverridetable', rb'info',
          rb'pgdsctbl', rb'rsidtbl', rb'latentstyles', rb'generator')


def rtf(data):
    names = fonts(data)
    body = data
    for word in TABLES:
        for group in groups(data, word):
            body = body.replace(group, b'')
    words = re.findall(rb'\\([a-z]+)(-?\d+)?', body)
    count = {}
    for w, n in words:
        key = w.decode()
        count.setdefault(key, []).append(int(n) if n else None)
    has = lambda w: w in count
    on = lambda w: any(n is None or n != 0 for n in count.get(w, []))
    parts = []
    cp = count.get('ansicpg', [None])[0]
    parts.append(('mac, ' if has('mac') else '') + (f'code page {cp}' if cp else 'no code page'))
    cp = cp or 1252
    used = [names[n] for n in dict.fromkeys(count.get('f', []) + count.get('deff', [])) if n in names]
    if used:
        parts.append('fonts ' + ', '.join(dict.fromkeys(used)))
    if has('outlinelevel'):
        parts.append('headings')
    emphasis = [name for w, name in (('b', 'bold'), ('i', 'italic'), ('ul', 'underline')) if on(w)]
    if emphasis:
        parts.append(', '.join(emphasis))
    colours = sorted({n for n in count.get('cf', []) if n})
    if colours:
        parts.append(f'{len(colours)} text colours')
    if on('highlight') or on('chcbpat') or on('cb'):
        parts.append('highlight (' + ', '.join(f'\\{w}' for w in ('highlight', 'chcbpat', 'cb') if on(w)) + ')')
    lists = [f'\\{w}' for w in ('listtext', 'pntext', 'pn', 'ls') if has(w)]
    if lists:
        nested = any(n and n > 0 for n in count.get('ilvl', [])) or any(
            n and n > 1 for n in count.get('pnlvl', []))
        parts.append('lists (' + ', '.join(lists) + (', nested' if nested else '') + ')')
    if has('trowd'):
        table = [f'{len(count["trowd"])} \\trowd', f'{len(count.get("cellx", []))} \\cellx']
        if has('clvmgf'):
            table.append('merged down')
        if has('clmgf'):
            table.append('merged across')
        if has('clvertalc') or has('clvertalb'):
            table.append('vertical alignment')
        if any(n for n in count.get('trrh', [])):
            table.append('row heights')
        parts.append('table (' + ', '.join(table) + ')')
    if b'HYPERLINK' in data:
        parts.append('link')
    fields = [g for g in groups(data, rb'field') if b'fldrslt' not in g or re.search(rb'\\fldrslt\s*\}', g)]
    if fields:
        parts.append(f'{len(fields)} field(s) with no result')
    if has('footnote'):
        parts.append('footnote')
    if has('object'):
        parts.append('object')
    pictures = [f'{len(count[w])} \\{w}' for w in ('pngblip', 'jpegblip', 'wmetafile', 'emfblip', 'dibitmap', 'wbitmap')
                if has(w)]
    if pictures:
        parts.append('pictures (' + ', '.join(pictures) + ')')
    shown = text_of(data, f'cp{cp}' if not has('mac') else 'mac_cyrillic')
    outside = ''.join(c for c in CHECKED if c in shown)
    if re.search('[\u0370-\u03ff\u1f00-\u1fff]', shown):
        outside += ' Greek'
    if re.search('[À-ÿ]', shown):
        outside += ' accented Latin'
    if outside:
        parts.append('characters ' + outside.strip())
    script = [name for w, name in (('super', 'superscript'), ('sub', 'subscript'), ('up', '\\up'), ('dn', '\\dn')) if on(w)]
    if script:
        parts.append(', '.join(script))
    if on('caps'):
        parts.append('all caps')
    if on('scaps'):
        parts.append('small caps')
    if any(n for n in count.get('sl', []) if n):
        parts.append('line spacing')
    if has('tx'):
        kinds = [f'\\{w}' for w in ('tqc', 'tqr', 'tqdec') if has(w)]
        parts.append(f'{len(count["tx"])} tab stops' + (' (' + ', '.join(kinds) + ')' if kinds else ''))
    if has('deftab'):
        parts.append(f'\\deftab{count["deftab"][0]}')
    if any(n and n > 0 for n in count.get('fi', [])):
        parts.append('first-line indents')
    align = [name for w, name in (('qc', 'centred'), ('qr', 'right'), ('qj', 'justified')) if has(w)]
    if align:
        parts.append(', '.join(align))
    return '; '.join(parts)


def plain(path, data):
    if data.startswith(b'\xff\xfe'):
        return 'plain UTF-16 LE with byte-order mark'
    names = {'koi8r': 'KOI8-R', 'cp866': 'cp866', 'maccyrillic': 'Mac Cyrillic', 'cp1251': 'cp1251'}
    for key, name in names.items():
        if key in path:
            ends = 'CR LF' if b'\r\n' in data else 'LF'
            return f'plain {name}, {ends} line ends, tabs'
    return 'plain text'


def other(path, data):
    if data.startswith(b'\x89PNG'):
        width, height = struct.unpack('>II', data[16:24])
        return f'PNG {width} x {height}'
    if data.startswith(b'PK'):
        return {'.odt': 'OpenDocument text', '.docx': 'Office Open XML document'}.get(path[path.rfind('.'):], 'zip')
    return ''


def main():
    path = sys.argv[1]
    data = open(path, 'rb').read()
    if data.startswith(b'{\\rtf'):
        print(rtf(data))
    elif path.endswith('.txt'):
        print(plain(path, data))
    else:
        print(other(path, data))


if __name__ == '__main__':
    main()
