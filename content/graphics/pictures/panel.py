"""The cockpit frame (GameBase) and the panel's moving parts. The frame
leaves the playfield (0..562 across) open and lays out the panel on the right
for the positions the game draws at:

    "Level" 648,17 and the level number 661,45    "Rank" 741,14, rank text at 745
    lamps 633,105        score 635,180             wheels 538,235
    lives 585,334        progress marker 743, from 338 up to 40
    energy 616,468       bonus lights 712, 738 and 764 at 575
"""

import math

from .palette import (CYAN, DIM_GREEN, GOLD, MENU_BLUE, ORANGE, PANEL_GREEN, RED, SCREEN,
                      STEEL_EDGE, STEEL_LIGHT, YELLOW)
from .registry import picture
from .scenery import PLAYFIELD_WIDTH
from .ships import player_ship
from .svg import Picture, circle, gear_points, group, line, polygon, rect, text
from .ui import chamfer

LAMPS = (633, 105, 96, 18)
LIVES = (585, 334, 140, 40)
ENERGY = (616, 468, 110, 88)
PATH_MARKER = (48, 16)
LIGHT_SIZE = (22, 20)
LIGHTS_X = (712, 738, 764)
LIGHTS_Y = 575
WHEELS = (538, 235, 48, 130)


def screen_box(pic, x, y, w, h):
    """A recessed display: dark glass in a bevelled frame."""
    return [polygon(chamfer(x - 3, y - 3, w + 6, h + 6, 6), fill='#0a0f18', stroke='#54688a',
                    stroke_width=1.5),
            polygon(chamfer(x, y, w, h, 4), fill=SCREEN, stroke='#1d3a2a', stroke_width=1)]


def engraved(x, y, label):
    return text(x, y, label, 9, STEEL_EDGE, anchor='middle', letter_spacing=2)


def bolt(x, y):
    return [circle(x, y, 2.6, fill='#7d8ca8'), circle(x + 0.5, y + 0.5, 1.2, fill='#232b3a')]


@picture('GameBase')
def game_base():
    pic = Picture(800, 600)
    left = PLAYFIELD_WIDTH
    metal = pic.linear([(0, '#26324a'), (0.35, '#1c263a'), (1, '#121a2a')], x2=1, y2=0)
    pic.add(rect(left, 0, 800 - left, 600, fill=metal))
    # The seam against the playfield.
    pic.add(rect(left, 0, 10, 600, fill=pic.linear([(0, '#0b0f18'), (0.4, '#5c6f92'),
                                                     (1, '#1a2233')], x2=1, y2=0)))
    for y in range(20, 600, 60):
        pic.add(bolt(left + 5, y))
    # Level: the word at 648,17, the number at 661,45.
    pic.add(screen_box(pic, 630, 10, 102, 86))
    # Lamps.
    x, y, w, h = LAMPS
    pic.add(rect(x - 5, y - 3, w + 10, h + 6, fill='#0a0f18', stroke='#54688a', stroke_width=1))
    # Score at 635,180.
    pic.add(engraved(680, 160, 'SCORE'))
    pic.add(screen_box(pic, 626, 172, 108, 38))
    # Wheels' slot at the seam.
    pic.add(rect(left + 10, 228, 28, 144, fill='#0a0e16', stroke='#3b4863', stroke_width=1))
    # Lives.
    x, y, w, h = LIVES
    pic.add(engraved(x + w / 2, y - 10, 'LIVES'))
    pic.add(screen_box(pic, x, y, w, h))
    # Energy.
    x, y, w, h = ENERGY
    pic.add(engraved(x + w / 2, y - 12, 'ENERGY'))
    pic.add(screen_box(pic, x - 2, y - 2, w + 4, h + 4))
    # The rank column: "Rank" at 741,14, the marker's track from 40 to 354.
    pic.add(screen_box(pic, 739, 8, 56, 28))
    pic.add(rect(739, 38, 56, 330, fill='#0a0f18', stroke='#54688a', stroke_width=1))
    pic.add(rect(764, 40, 6, 316, fill='#050807', stroke=DIM_GREEN, stroke_width=1))
    for step in range(8):
        tick_y = 338 - step * 44 + PATH_MARKER[1] / 2
        pic.add(line(741, tick_y, 758, tick_y, stroke=DIM_GREEN, stroke_width=1.5))
    # Bonus lights, dim while their bonus is not active.
    pic.add(rect(706, 570, 86, 28, fill='#0a0f18', stroke='#54688a', stroke_width=1))
    for x in LIGHTS_X:
        pic.add(rect(x, LIGHTS_Y, LIGHT_SIZE[0], LIGHT_SIZE[1], fill='#121722', stroke='#26324a',
                     stroke_width=1))
    # Vents and bolts where the panel is free.
    for y in range(16, 150, 12):
        pic.add(rect(582, y, 36, 5, fill='#0b0f18'), rect(582, y + 5, 36, 1, fill='#3b4863'))
    for y in range(400, 590, 12):
        pic.add(rect(578, y, 26, 5, fill='#0b0f18'), rect(578, y + 5, 26, 1, fill='#3b4863'))
    pic.add(rect(620, 230, 110, 70, fill='#0d1320', stroke='#2e3b55', stroke_width=1))
    pic.add(text(675, 262, 'ZENDRIK', 13, STEEL_LIGHT, anchor='middle', letter_spacing=3))
    pic.add(text(675, 282, 'ZK-7 INTERCEPTOR', 7, STEEL_LIGHT, anchor='middle',
                 letter_spacing=1, weight='normal'))
    for x, y in ((620, 306), (730, 306), (620, 224), (730, 224)):
        pic.add(bolt(x, y))
    return pic


@picture('LampsRG')
def lamps():
    """Red while the door moves, green in play (pattern 1); 2 and 3 run
    between them."""
    _, _, width, height = LAMPS
    pic = Picture(width * 4, height)
    rows = ('RRRRRR', 'GGGGGG', 'RGRGRG', 'GRGRGR')
    glow = pic.blur(1.4)

    def one(index):
        items = []
        for lamp, colour in enumerate(rows[index]):
            cx = 8 + lamp * 16
            hue = ('#ff4030', '#ffd0c0') if colour == 'R' else (PANEL_GREEN, '#e0ffd0')
            items.append(circle(cx, 9, 6, fill=hue[0], filter=glow, opacity=0.8))
            items.append(circle(cx, 9, 5, fill=pic.radial([(0, hue[1]), (1, hue[0])])))
        return items

    pic.frames(4, width, height, one)
    return pic


def gauge_colour(lit):
    return {5: PANEL_GREEN, 4: PANEL_GREEN, 3: '#b8ff20', 2: YELLOW, 1: RED}.get(lit, RED)


@picture('Energy')
def energy():
    """Six patterns, full (0) to empty (5): five bars, the top one goes first."""
    _, _, width, height = ENERGY
    pic = Picture(width * 6, height)

    def one(index):
        lit = 5 - index
        items = []
        for bar in range(5):
            y = 4 + bar * 16
            on = (5 - bar) <= lit
            inset = bar * 5
            outline = chamfer(4 + inset / 2, y, width - 8 - inset, 13, 4)
            if on:
                colour = gauge_colour(lit)
                items.append(polygon(outline, fill=colour, stroke='#e8ffe0', stroke_width=0.8))
            else:
                items.append(polygon(outline, fill='#0d1a12', stroke='#1f3a26', stroke_width=1))
        if lit == 0:
            items.append(text(width / 2, height / 2 + 5, 'EMPTY', 14, RED, anchor='middle'))
        return items

    pic.frames(6, width, height, one)
    return pic


@picture('lives')
def lives():
    """Patterns for 3, 2, 1 and 0 lives: small ships, the spent ones dark."""
    _, _, width, height = LIVES
    pic = Picture(width * 4, height)
    spent = pic.darken(0.22)

    def one(index):
        items = []
        for slot in range(3):
            ship = player_ship(pic, 0.0, 0.6)
            transform = 'translate(%d,3) scale(0.58)' % (14 + slot * 42)
            if slot < 3 - index:
                items.append(group(ship, transform=transform))
            else:
                items.append(group(group(ship, filter=spent), transform=transform))
        return items

    pic.frames(4, width, height, one)
    return pic


@picture('PathInd')
def path_indicator():
    """The progress marker; it points at the rank column's ticks."""
    width, height = PATH_MARKER
    pic = Picture(width, height)
    pic.add(polygon([(1, height / 2), (12, 1), (width - 1, 1), (width - 1, height - 1),
                     (12, height - 1)], fill=pic.linear([(0, '#b0ff90'), (1, '#1f9a10')]),
                    stroke='#e0ffd0', stroke_width=1))
    pic.add(rect(16, 5, width - 22, 2, fill='#f0fff0', opacity=0.8))
    return pic


def light(draw):
    pic = Picture(*LIGHT_SIZE)
    pic.add(rect(0.5, 0.5, LIGHT_SIZE[0] - 1, LIGHT_SIZE[1] - 1, fill='#1a2436',
                 stroke=STEEL_EDGE, stroke_width=1))
    pic.add(draw(pic))
    return pic


@picture('upgrade_s')
def upgrade_light():
    return light(lambda pic: [
        polygon([(4, 10), (11, 3), (18, 10), (14, 10), (11, 7), (8, 10)], fill=YELLOW),
        polygon([(4, 17), (11, 10), (18, 17), (14, 17), (11, 14), (8, 17)], fill=YELLOW)])


@picture('rockets_s')
def rockets_light():
    return light(lambda pic: [
        polygon([(11, 2), (14, 6), (14, 14), (16, 17), (6, 17), (8, 14), (8, 6)], fill='#e8eef8'),
        polygon([(11, 2), (14, 6), (8, 6)], fill=RED),
        rect(9, 17, 4, 2, fill=ORANGE)])


@picture('armor_s')
def armor_light():
    return light(lambda pic: [
        polygon([(11, 2), (18, 5), (17, 12), (11, 18), (5, 12), (4, 5)], fill=MENU_BLUE,
                stroke=CYAN, stroke_width=1),
        line(11, 5, 11, 15, stroke='#e0f4ff', stroke_width=1.5)])


def wheels(pic, turn, locked):
    """Three meshing cogs stacked at the door's seam; turn is in teeth."""
    _, _, width, height = WHEELS
    items = []
    steel = pic.radial([(0, '#d0d8e6'), (0.7, '#7d8aa0'), (1, '#3a4456')], cx=0.4, cy=0.4)
    brass = pic.radial([(0, '#fff0b0'), (0.7, GOLD), (1, '#5a3a08')], cx=0.4, cy=0.4)
    for index, cy in enumerate((25, 65, 105)):
        direction = 1 if index % 2 == 0 else -1
        # A tooth is 36 degrees; neighbours sit half a tooth apart to mesh.
        angle = (direction * turn + 0.5 * index) * 36
        outline = gear_points(width / 2, cy, 21, 16.5, 10, math.radians(angle))
        items.append(polygon(outline, fill=brass if index == 1 else steel, stroke='#1a1f2a',
                             stroke_width=1))
        items.append(circle(width / 2, cy, 7, fill='#1a2030', stroke='#8a97ad', stroke_width=1))
        colour = PANEL_GREEN if locked else ORANGE
        items.append(circle(width / 2, cy, 3, fill=colour))
    return items


@picture('WheelsAnim')
def wheels_turning():
    """Eight patterns turning the cogs by one tooth, so the loop is seamless."""
    _, _, width, height = WHEELS
    pic = Picture(width * 8, height)
    pic.frames(8, width, height, lambda i: wheels(pic, i / 8, False))
    return pic


@picture('WheelsGame')
def wheels_still():
    _, _, width, height = WHEELS
    pic = Picture(width, height)
    pic.add(wheels(pic, 0, True))
    return pic
