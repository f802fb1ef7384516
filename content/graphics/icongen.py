#!/usr/bin/env python3
"""Writes the game's application icon as SVG: the player's fighter, flying
level, on a tile of deep space.

    icongen.py SIZE OUT.svg

The build renders it with rsvg-convert at each size the desktop's icon theme
asks for. Unlike the game's pictures it keeps its soft alpha edges: no
colour key is applied.
"""

import os
import sys

from pictures.ships import player_ship
from pictures.space import backdrop, stars
from pictures.svg import Picture, element, group

BOX = 60  # the ship's drawing box, and the icon's coordinates


def icon(size):
    pic = Picture(BOX, BOX)
    tile = pic.clip_rect(0, 0, BOX, BOX)
    rounded = pic.uid('t')
    pic.defs.append(element('clipPath', element('rect', x=0, y=0, width=BOX, height=BOX,
                                                rx=11), id=rounded))
    pic.add(group([backdrop(pic), stars(pic, 7, 18)], clip_path='url(#%s)' % rounded))
    # Scaled to leave a margin on the tile; flames and all stay inside it.
    pic.add(group(player_ship(pic, 0.0, 1.0), transform='translate(7 4) scale(0.77)',
                  clip_path=tile))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">%s%s</svg>\n' % (
                size, size, BOX, BOX, element('defs', pic.defs), ''.join(pic.body)))


def main(args):
    if len(args) != 2 or not args[0].isdigit() or int(args[0]) <= 0:
        sys.stderr.write('usage: icongen.py SIZE OUT.svg\n')
        return 2
    size, out = int(args[0]), args[1]
    part = out + '.part'
    with open(part, 'w', encoding='utf-8') as stream:
        stream.write(icon(size))
    os.replace(part, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
