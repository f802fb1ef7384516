"""Full-screen scenery: the splash, the main menu's background, the sky of
the playfield, and the door with its caption plate that closes over the
playfield between stages."""

from .palette import (CYAN, MENU_BLUE, PALE_BLUE, PANEL_GREEN, STEEL_EDGE, STEEL_LIGHT,
                      STEEL_MID, YELLOW)
from .registry import picture
from .ships import player_ship
from .space import backdrop, nebula, planet, stars
from .svg import Picture, circle, group, line, polygon, rect, text

PLAYFIELD_WIDTH = 562  # the door's travel and the playfield's width


def title(pic, x, y, size):
    """The game's name in chrome letters with a blue glow."""
    chrome = pic.linear([(0, '#ffffff'), (0.45, '#b9d4f5'), (0.5, '#5d7ea8'), (1, '#d8ecff')])
    glow = pic.blur(size * 0.12)
    return group([
        text(x, y, 'ZENDRIK', size, MENU_BLUE, anchor='middle', letter_spacing=size * 0.12,
             filter=glow, opacity=0.8),
        text(x, y, 'ZENDRIK', size, chrome, anchor='middle', letter_spacing=size * 0.12,
             stroke='#1b3a66', stroke_width=size * 0.025),
    ])


@picture('splash')
def splash():
    # The loading screen writes "Loading..." at 320,250 over it.
    pic = Picture(800, 600)
    pic.add(backdrop(pic))
    pic.add(nebula(pic, 560, 200, 380, 220, '#4a2a8a', 0.45))
    pic.add(nebula(pic, 200, 420, 320, 180, '#14508a', 0.4))
    pic.add(stars(pic, 3, 420))
    pic.add(planet(pic, 400, 900, 460, '#7fa6d8', '#1c2f55', '#7cc8ff', light_from=(0, -0.9)))
    pic.add(title(pic, 400, 180, 104))
    pic.add(text(400, 218, 'A SPACE SHOOTER', 18, PALE_BLUE, anchor='middle',
                 letter_spacing=8))
    pic.add(group(player_ship(pic, 0.0, 1.0), transform='translate(370,360) scale(1.0)'))
    return pic


@picture('back')
def main_menu_background():
    """The main menu: the picture on the left, a console on the right behind
    the six buttons (482..777 across, 31..488 down)."""
    pic = Picture(800, 600)
    pic.add(backdrop(pic))
    pic.add(nebula(pic, 260, 260, 330, 230, '#40248a', 0.45))
    pic.add(nebula(pic, 120, 480, 260, 160, '#0f5a8a', 0.4))
    pic.add(stars(pic, 5, 380))
    pic.add(planet(pic, 160, 640, 330, '#8a9fd0', '#202c58', '#8fd0ff', light_from=(0.3, -0.8)))
    pic.add(circle(330, 330, 26, fill=pic.radial([(0, '#c2a27a'), (1, '#3a2a1c')],
                                                  cx=0.35, cy=0.35)))
    pic.add(title(pic, 235, 120, 78))
    pic.add(text(235, 152, 'DEFEND THE OUTER COLONIES', 13, PALE_BLUE, anchor='middle',
                 letter_spacing=4))
    for index, (x, y, scale) in enumerate(((190, 300, 1.3), (95, 375, 0.8), (300, 410, 0.7))):
        pic.add(group(player_ship(pic, (-0.4, 0.0, 0.5)[index], 1.0),
                      transform='translate(%d,%d) scale(%s)' % (x, y, scale)))
    # The console behind the buttons.
    face = pic.linear([(0, '#141f35'), (1, '#0a101e')], x2=1, y2=0)
    pic.add(polygon([(470, 0), (800, 0), (800, 600), (470, 600), (452, 560), (452, 40)],
                    fill=face, opacity=0.9, stroke=STEEL_EDGE, stroke_width=2))
    pic.add(line(462, 50, 462, 550, stroke=MENU_BLUE, stroke_width=1, opacity=0.6))
    for y in (110, 300, 470):
        pic.add(rect(456, y, 4, 40, fill=CYAN, opacity=0.7))
    for y in (10, 580):
        pic.add(rect(480, y, 310, 6, fill=STEEL_MID), rect(480, y + 2, 310, 2, fill=STEEL_LIGHT))
    pic.add(text(790, 590, 'v1.0', 10, STEEL_LIGHT, anchor='end', weight='normal'))
    return pic


@picture('sky')
def sky():
    """Drawn as a wrapping tile that scrolls down without end: every star and
    cloud near an edge is drawn again across it, so no seam shows."""
    pic = Picture(512, 512)
    pic.add(rect(0, 0, 512, 512, fill='#050813'))
    pic.add(nebula(pic, 120, 140, 220, 150, '#2a1f66', 0.28, wrap=True))
    pic.add(nebula(pic, 400, 380, 240, 170, '#103a66', 0.28, wrap=True))
    pic.add(stars(pic, 17, 230, wrap=True))
    return pic


@picture('Door')
def door():
    """The blast door over the whole playfield; it slides in from the left,
    so its right edge leads. The caption plate rests at 260,140 on it."""
    width, height = PLAYFIELD_WIDTH, 600
    pic = Picture(width, height)
    metal = pic.linear([(0, '#2a3446'), (0.5, '#3a4760'), (1, '#222b3b')], x2=1, y2=0)
    pic.add(rect(0, 0, width, height, fill=metal))
    plate = pic.linear([(0, '#46556f'), (1, '#2a3447')])
    for top in range(12, height, 98):
        pic.add(rect(14, top, width - 60, 86, fill=plate, stroke='#11161f', stroke_width=2))
        pic.add(line(16, top + 2, width - 48, top + 2, stroke='#7b8db0', stroke_width=1))
        for x in (26, width - 58):
            for y in (top + 10, top + 76):
                pic.add(circle(x, y, 3, fill='#8796b0'), circle(x + 0.6, y + 0.6, 1.5,
                                                                 fill='#1a2130'))
    # The seal in the middle.
    pic.add(circle(262, 380, 92, fill='#1a2232', stroke='#5d6e8e', stroke_width=4))
    pic.add(circle(262, 380, 70, fill=pic.radial([(0, '#3a4a66'), (1, '#151c2a')]),
                   stroke=MENU_BLUE, stroke_width=2))
    for angle in range(0, 360, 45):
        pic.add(rect(258, 300, 8, 22, fill='#5d6e8e',
                     transform='rotate(%d 262 380)' % angle))
    pic.add(text(262, 396, 'Z', 52, PALE_BLUE, anchor='middle'))
    # The leading edge: a hazard band and the lock bolts.
    stripes = [polygon([(width - 44, y), (width - 44, y + 24), (width, y + 68), (width, y + 44)],
                       fill=YELLOW) for y in range(-60, height, 48)]
    pic.add(rect(width - 44, 0, 44, height, fill='#1b1b1b'))
    pic.add(group(stripes, clip_path=pic.clip_rect(width - 44, 0, 44, height)))
    pic.add(rect(width - 48, 0, 4, height, fill='#0b0e14'))
    for y in (90, 290, 490):
        pic.add(rect(width - 40, y, 40, 20, fill='#9aa6ba', stroke='#3b4457', stroke_width=2))
    return pic


@picture('Text')
def caption_plate():
    """The plate under the door's caption. The game writes the caption (26
    points, green) from the plate's top-left corner, so the plate starts
    right at the letters and runs on to a pointed end."""
    width, height = 300, 44
    pic = Picture(width, height)
    fill = pic.linear([(0, '#0c1a12'), (1, '#06100b')])
    pic.add(polygon([(0, 0), (width - 24, 0), (width - 2, height / 2), (width - 24, height - 1),
                     (0, height - 1)], fill=fill, stroke='#2a7a30', stroke_width=2))
    pic.add(line(2, height - 4, width - 30, height - 4, stroke=PANEL_GREEN, stroke_width=2,
                 opacity=0.8))
    pic.add(polygon([(width - 20, height / 2 - 6), (width - 10, height / 2),
                     (width - 20, height / 2 + 6)], fill=PANEL_GREEN))
    return pic

