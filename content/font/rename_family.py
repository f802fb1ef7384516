"""Writes a copy of a TrueType font whose family is called FAMILY, so that
the game finds its font by the name it asks for ("Crystal"). The Open Font
License asks exactly this of a changed copy: a name of its own.

Usage: rename_family.py SOURCE.ttf TARGET.ttf FAMILY
"""
import sys

from fontTools.ttLib import TTFont

# Family, full name, PostScript name, typographic family, unique identifier.
RENAMED = {1, 3, 4, 6, 16}


def main(source, target, family):
    font = TTFont(source, recalcTimestamp=False)
    for record in font["name"].names:
        if record.nameID in RENAMED:
            record.string = family.replace(" ", "") if record.nameID == 6 else family
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
