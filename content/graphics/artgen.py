#!/usr/bin/env python3
"""Writes the game's pictures as SVG.

    artgen.py --list          the names of all pictures, one a line
    artgen.py NAME OUT.svg    draws picture NAME into OUT.svg

The build renders each SVG to PNG (rsvg-convert), keys it for the lists'
colour-key transparency (tools/artkey) and packs the lists (tools/listpack).
"""

import os
import sys

from pictures import effects, help_pages, panel, scenery, ships, ui  # noqa: F401 (they register)
from pictures.registry import PICTURES


def main(args):
    if args == ['--list']:
        print('\n'.join(sorted(PICTURES)))
        return 0
    if len(args) != 2 or args[0] not in PICTURES:
        sys.stderr.write('usage: artgen.py --list | artgen.py NAME OUT.svg\n')
        return 2
    name, out = args
    document = PICTURES[name]().document()
    part = out + '.part'
    with open(part, 'w', encoding='utf-8') as stream:
        stream.write(document)
    os.replace(part, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
