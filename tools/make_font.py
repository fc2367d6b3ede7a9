#!/usr/bin/env python3
"""Builds src/platform/font_data.cpp: the code page 437 glyphs in 8 x 16 and
8 x 14 pixels, taken from Debian's public-domain console fonts
(console-setup-linux) through their Unicode tables.

    tools/make_font.py [--fonts DIR] [--out FILE]

Where a font lacks a glyph, the other size (stretched or squeezed by rows)
or the 8 x 8 font (stretched) stands in. Characters left without any glyph
are reported on standard error and drawn blank.
"""

import argparse
import gzip
import os
import sys

# Code page 437 as Unicode; 1-31 and 127 are the graphic forms the screen shows.
CP437 = (
    "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"
)
assert len(CP437) == 256

# Characters that must stay empty whatever a font puts there.
BLANK = {0, 32, 255}

# Second choices of code point for a character.
ALTERNATIVES = {
    16: ["\u25b6"],  # ► as the black right-pointing triangle
    17: ["\u25c0"],  # ◄ as the black left-pointing triangle
    249: ["\u00b7"],
    250: ["\u2219"],
}


FALLBACK_FONTS = [
    "FullGreek-VGA16.psf.gz",
    "FullGreek-VGA14.psf.gz",
    "FullCyrSlav-VGA16.psf.gz",
    "FullCyrSlav-VGA14.psf.gz",
    "Uni2-VGA8.psf.gz",
    "FullGreek-VGA8.psf.gz",
]


def read_psf(path):
    """Returns (height, glyphs as lists of row bytes, {code point: glyph index},
    {code point: glyph index} of the code points a glyph is first made for).

    The console fonts list stand-ins after a glyph's own character (the
    single line for the double one, an arrow for a triangle); only the first
    code point of each glyph counts as its true shape."""
    data = gzip.open(path, "rb").read() if path.endswith(".gz") else open(path, "rb").read()
    table = {}
    own = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [list(data[4 + i * height: 4 + (i + 1) * height]) for i in range(count)]
        if mode & 6:
            at = 4 + count * height
            index = 0
            in_sequence = False
            first = True
            while at + 1 < len(data) and index < count:
                value = data[at] | data[at + 1] << 8
                at += 2
                if value == 0xFFFF:
                    index += 1
                    in_sequence = False
                    first = True
                elif value == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    table.setdefault(value, index)
                    if first:
                        own.setdefault(value, index)
                    first = False
        return height, glyphs, table, own
    if data[:4] == b"\x72\xb5\x4a\x86":
        def word(offset):
            return int.from_bytes(data[offset:offset + 4], "little")
        header, flags, count, size, height, width = (word(8), word(12), word(16), word(20), word(24), word(28))
        if width != 8:
            raise SystemExit(f"{path}: glyphs are {width} pixels wide, not 8")
        glyphs = [list(data[header + i * size: header + i * size + height]) for i in range(count)]
        if flags & 1:
            at = header + count * size
            index = 0
            while at < len(data) and index < count:
                end = at
                while end < len(data) and data[end] != 0xFF:
                    end += 1
                entry = data[at:end]
                single = entry.split(b"\xfe")[0].decode("utf-8", "replace")
                for ch in single:
                    table.setdefault(ord(ch), index)
                if single:
                    own.setdefault(ord(single[0]), index)
                at = end + 1
                index += 1
        return height, glyphs, table, own
    raise SystemExit(f"{path}: not a PSF font")


def resize(rows, height):
    """Stretches or squeezes a glyph to another number of rows."""
    return [rows[(line * len(rows)) // height] for line in range(height)]


def is_box_piece(point):
    return 0x2500 <= point <= 0x257F


def box_font(fonts, height):
    """The first font of the given height that has every box-drawing piece of
    code page 437 in its own shape."""
    pieces = [ord(c) for c in CP437 if is_box_piece(ord(c))]
    for font in fonts:
        if font[0] == height and all(point in font[3] for point in pieces):
            return font
    return None


def glyph_for(code, fonts, height):
    """The glyph of a code page 437 character in the given height, or None."""
    if code in BLANK:
        return [0] * height
    wanted = [ord(CP437[code])] + [ord(c) for c in ALTERNATIVES.get(code, [])]
    # A glyph's own shape in any font before a stand-in; within that, the
    # fonts in the order given, those of the wanted height first.
    ordered = sorted(fonts, key=lambda font: font[0] != height)
    if is_box_piece(wanted[0]):
        # All pieces from one complete 16-row set, cut evenly at top and
        # bottom for 14 rows: the 14-row sets at hand mix pieces whose
        # double lines sit a pixel apart, so their frames would not join.
        chosen = box_font(fonts, 16)
        if chosen is not None:
            rows = chosen[1][chosen[3][wanted[0]]]
            cut = (16 - height) // 2
            return rows[cut:cut + height]
    for table_of in (lambda font: font[3], lambda font: font[2]):
        for point in wanted:
            for font in ordered:
                font_height, glyphs = font[0], font[1]
                if point in table_of(font):
                    rows = glyphs[table_of(font)[point]]
                    return rows if font_height == height else resize(rows, height)
    return None


def c_table(name, height, glyphs):
    lines = [f"const std::uint8_t {name}[256][{height}] = {{"]
    for code, rows in enumerate(glyphs):
        shown = CP437[code] if code not in BLANK else ""
        if shown == "\\":
            shown = "backslash"  # would continue the comment
        body = ", ".join(f"0x{value:02x}" for value in rows)
        lines.append(f"    {{{body}}},  // {code} {shown}".rstrip())
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="/usr/share/consolefonts")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "src", "platform", "font_data.cpp"))
    args = parser.parse_args()

    def load(name):
        return read_psf(os.path.join(args.fonts, name))

    fonts = [load("Uni2-VGA16.psf.gz"), load("Uni2-VGA14.psf.gz")]
    # The same VGA design in the larger sets: they hold the double-line box
    # pieces and the triangles that Uni2 only approximates.
    for name in FALLBACK_FONTS:
        if os.path.exists(os.path.join(args.fonts, name)):
            fonts.append(load(name))

    tables = []
    missing = []
    for name, height in (("font_8x16", 16), ("font_8x14", 14)):
        glyphs = []
        for code in range(256):
            rows = glyph_for(code, fonts, height)
            if rows is None:
                missing.append(f"{name}: {code} U+{ord(CP437[code]):04X}")
                rows = [0] * height
            glyphs.append(rows)
        tables.append(c_table(name, height, glyphs))

    with open(args.out, "w", encoding="utf-8") as out:
        out.write("// Generated by tools/make_font.py from Debian's public-domain console fonts\n")
        out.write("// (Uni2-VGA16, Uni2-VGA14, gaps from the Full*-VGA sets): the code page 437\n")
        out.write("// glyphs. Do not edit.\n")
        out.write("#include \"platform/machine.h\"\n\n")
        out.write("\n\n".join(tables))
        out.write("\n")
    for each in missing:
        print(f"no glyph: {each}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
