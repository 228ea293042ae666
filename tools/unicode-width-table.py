#!/usr/bin/env python3
"""Writes ui/terminal/character_widths.inc: the ranges of characters a
terminal draws two columns wide (East Asian Wide and Fullwidth, and every
Emoji_Presentation character), those it draws in none (combining marks),
and those it does not draw at all (format characters such as the
bidirectional controls, line and paragraph separators, every default
ignorable code point), which a name shows escaped. A static program cannot
ask the C library's locale, so it keeps its own.

    python3 tools/unicode-width-table.py [UNICODE_DIR] > ui/terminal/character_widths.inc

UNICODE_DIR holds the Unicode Character Database (Debian: unicode-data,
/usr/share/unicode)."""
import re
import sys

ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
line_pattern = re.compile(r"^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*([A-Za-z_]+)")


def ranges_of(path, wanted):
    codes = set()
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            match = line_pattern.match(line)
            if match and match.group(3) in wanted:
                first = int(match.group(1), 16)
                codes.update(range(first, int(match.group(2) or match.group(1), 16) + 1))
    return codes


def merged(codes):
    result = []
    for code in sorted(codes):
        if result and result[-1][1] + 1 == code:
            result[-1][1] = code
        else:
            result.append([code, code])
    return result


def version():
    with open(f"{ucd}/ReadMe.txt", encoding="utf-8") as readme:
        found = re.search(r"Version (\d+\.\d+\.\d+)", readme.read())
    return found.group(1) if found else "unknown"


wide = ranges_of(f"{ucd}/EastAsianWidth.txt", {"W", "F"}) | ranges_of(f"{ucd}/emoji/emoji-data.txt", {"Emoji_Presentation"})
zero = ranges_of(f"{ucd}/extracted/DerivedGeneralCategory.txt", {"Mn", "Me"})
zero |= set(range(0x1160, 0x1200))  # Hangul vowels and finals join the syllable before them
invisible = ranges_of(f"{ucd}/extracted/DerivedGeneralCategory.txt", {"Cf", "Zl", "Zp"})
invisible |= ranges_of(f"{ucd}/DerivedCoreProperties.txt", {"Default_Ignorable_Code_Point"})
zero -= wide | invisible

print(f"// Made by tools/unicode-width-table.py from the Unicode Character Database {version()}.")
for name, codes in (("wideRanges", wide), ("zeroWidthRanges", zero), ("invisibleRanges", invisible)):
    print(f"inline constexpr CodeRange {name}[] = {{")
    for first, last in merged(codes):
        print(f"    {{0x{first:X}, 0x{last:X}}},")
    print("};")
