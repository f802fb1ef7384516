"""The ships of units.dxg, seen from above: the player's fighter nose up in
ten frames, the enemies nose down. Each drawing fills the box the records'
muzzle offsets assume (content/data/images.tbl)."""

import math

from .palette import GOLD, ORANGE, RED, VIOLET, YELLOW
from .registry import picture
from .svg import Picture, circle, ellipse, line, mirrored, polygon, rect


def flame(pic, x, y, length, width):
    """An engine flame pointing down from (x, y)."""
    fire = pic.linear([(0, '#fff6d0'), (0.35, YELLOW), (0.7, ORANGE), (1, '#c23a10')])
    return polygon([(x - width / 2, y), (x + width / 2, y), (x, y + length)], fill=fire)


def side_shade(pic, light, dark):
    """Lit along the spine, darker toward both sides."""
    return pic.linear([(0, dark), (0.5, light), (1, dark)], x2=1, y2=0)


def player_ship(pic, bank, thrust):
    """The player's fighter in a 60 x 60 box, nose up. bank runs from -1
    (rolled hard left) to 1 (hard right); the lower wing is foreshortened and
    darker, the canopy slides toward the lower side; thrust sets the flames."""
    cx = 30 + bank * 2.0
    left = 1 - 0.42 * max(0.0, -bank) - 0.12 * abs(bank)
    right = 1 - 0.42 * max(0.0, bank) - 0.12 * abs(bank)
    lit, shade = '#e3ecf8', '#6f84a3'
    wing_lit = pic.linear([(0, '#3c86ee'), (1, '#17408a')])
    wing_dark = pic.linear([(0, '#24539a'), (1, '#0c2350')])

    def wing(side, span, fill):
        tip = cx + side * 26 * span
        root = cx + side * 5
        return polygon([(root, 22), (tip, 42), (tip, 49), (cx + side * (3 + 9 * span), 47),
                        (root, 46)], fill=fill, stroke='#0a1730', stroke_width=1)

    items = [flame(pic, cx - 4.5, 52, 5 + 4 * thrust, 5), flame(pic, cx + 4.5, 52, 5 + 4 * thrust, 5)]
    items.append(wing(-1, left, wing_dark if bank < -0.05 else wing_lit))
    items.append(wing(1, right, wing_dark if bank > 0.05 else wing_lit))
    for side, span in ((-1, left), (1, right)):
        tip = cx + side * 26 * span
        items.append(rect(min(tip, tip - side * 2), 36, 2, 12, fill='#c9d6ea'))
        items.append(line(cx + side * 6, 30, tip - side * 2, 44, stroke='#ff9a2a',
                          stroke_width=1.2, opacity=0.9))
    body = mirrored([(cx, 2), (cx - 4, 12), (cx - 6, 24), (cx - 7, 46), (cx - 4, 53)], cx)
    items.append(polygon(body, fill=side_shade(pic, lit, shade), stroke='#26354f',
                         stroke_width=1))
    items.append(rect(cx - 6.5, 44, 4, 8, fill='#3a4a63'))
    items.append(rect(cx + 2.5, 44, 4, 8, fill='#3a4a63'))
    canopy = pic.linear([(0, '#d8fbff'), (0.5, '#4fc6ff'), (1, '#155a9a')])
    items.append(ellipse(cx + bank * 1.5, 20, 2.8, 7, fill=canopy, stroke='#0b2a4a',
                         stroke_width=0.8))
    items.append(line(cx, 30, cx, 42, stroke='#3f7fe0', stroke_width=2))
    return items


# Frames 0-3 bank left, 0 the steepest; 4-5 fly level; 6-9 bank right, 9
# the steepest. Neighbouring frames differ in the flames, so that the held
# pairs (0-1, 4-5, 8-9) flicker.
PLAYER_FRAMES = [(-1.0, 1.0), (-0.85, 0.6), (-0.55, 1.0), (-0.25, 0.7), (0.0, 1.0), (0.0, 0.55),
                 (0.25, 0.7), (0.55, 1.0), (0.85, 0.6), (1.0, 1.0)]


@picture('player')
def player():
    pic = Picture(60 * len(PLAYER_FRAMES), 60)
    pic.frames(len(PLAYER_FRAMES), 60, 60, lambda i: player_ship(pic, *PLAYER_FRAMES[i]))
    return pic


def hull(pic, half, cx, light, dark, edge='#10151f'):
    return polygon(mirrored(half, cx), fill=side_shade(pic, light, dark), stroke=edge,
                   stroke_width=1)


def gun(x, y, length, width=3, colour='#2b2f38'):
    return rect(x - width / 2, y, width, length, fill=colour, stroke='#0c0e12', stroke_width=0.6)


def fighter_body(pic, size, light, dark, stripe, pod_width):
    w, h = size
    cx = w / 2
    items = [ellipse(cx - 6, 4, 2.5, 4, fill=ORANGE), ellipse(cx + 6, 4, 2.5, 4, fill=ORANGE)]
    items.append(hull(pic, [(cx, 3), (cx - 9, 4), (cx - 21, 14), (cx - 21, 22), (cx - 8, 20),
                            (cx - 5, 32), (cx, h - 1)], cx, light, dark))
    items.append(polygon([(cx - 19, 16), (cx - 9, 12), (cx - 8, 16), (cx - 19, 20)], fill=stripe))
    items.append(polygon([(cx + 19, 16), (cx + 9, 12), (cx + 8, 16), (cx + 19, 20)], fill=stripe))
    items.append(ellipse(cx, 18, 3, 6, fill=pic.linear([(0, '#1a2a40'), (1, '#7fd3ff')])))
    items.append(rect(cx - pod_width / 2, 26, pod_width, 8, fill='#2a2d35', stroke='#0c0e12',
                      stroke_width=0.6))
    items.append(gun(cx, 30, 8))
    return items


@picture('fighter')
def fighter():
    pic = Picture(44, 40)
    pic.add(fighter_body(pic, (44, 40), '#c8ced8', '#5c6472', RED, 6))
    return pic


@picture('ace')
def ace():
    pic = Picture(44, 40)
    pic.add(fighter_body(pic, (44, 40), '#4a4c55', '#121317', GOLD, 14))
    pic.add(gun(22 - 5, 30, 7, 2.5), gun(22 + 5, 30, 7, 2.5))
    return pic


@picture('interceptor')
def interceptor():
    pic = Picture(36, 48)
    cx = 18
    pic.add(ellipse(cx, 4, 3, 4, fill=ORANGE))
    pic.add(hull(pic, [(cx, 1), (cx - 4, 2), (cx - 17, 18), (cx - 16, 24), (cx - 5, 20),
                       (cx - 3, 38), (cx, 47)], cx, '#9ff0a8', '#1f6a2c'))
    pic.add(line(cx - 14, 20, cx - 4, 12, stroke='#d4ffd8', stroke_width=1))
    pic.add(line(cx + 14, 20, cx + 4, 12, stroke='#d4ffd8', stroke_width=1))
    pic.add(ellipse(cx, 14, 2.2, 5, fill='#0b2f1a', stroke='#7fffa0', stroke_width=0.6))
    pic.add(circle(cx, 44, 2.2, fill='#ffb0a0'))
    return pic


@picture('gunship')
def gunship():
    pic = Picture(60, 52)
    cx = 30
    for x in (cx - 12, cx + 12):
        pic.add(ellipse(x, 4, 4, 4, fill=ORANGE))
    pic.add(hull(pic, [(cx, 2), (cx - 20, 2), (cx - 28, 12), (cx - 28, 36), (cx - 20, 44),
                       (cx - 10, 46), (cx, 50)], cx, '#9aa36a', '#3b4124'))
    pic.add(rect(cx - 14, 12, 28, 22, fill='#5a6238', stroke='#22260f', stroke_width=1))
    pic.add(rect(cx - 5, 16, 10, 10, fill=pic.linear([(0, '#1f2a16'), (1, '#b9f07a')])))
    for x in (6, 54):
        pic.add(rect(x - 3, 30, 6, 20, fill='#3a3f2a', stroke='#15170d', stroke_width=0.8))
        pic.add(rect(x - 1.2, 44, 2.4, 6, fill='#ff7a50'))
    return pic


@picture('bomber')
def bomber():
    pic = Picture(88, 64)
    cx = 44
    for x in (cx - 28, cx - 14, cx + 14, cx + 28):
        pic.add(ellipse(x, 5, 3.5, 5, fill=ORANGE))
    pic.add(hull(pic, [(cx, 4), (cx - 30, 4), (cx - 43, 14), (cx - 43, 24), (cx - 24, 40),
                       (cx - 10, 56), (cx, 60)], cx, '#3e5a9a', '#121d3a'))
    for x in (cx - 28, cx - 14, cx + 14, cx + 28):
        pic.add(rect(x - 4, 6, 8, 14, fill='#1d2a4c', stroke='#0a1020', stroke_width=0.8))
    pic.add(line(cx - 40, 18, cx - 10, 48, stroke='#7fa0e0', stroke_width=1, opacity=0.7))
    pic.add(line(cx + 40, 18, cx + 10, 48, stroke='#7fa0e0', stroke_width=1, opacity=0.7))
    pic.add(circle(cx, 40, 9, fill='#2b3344', stroke='#0b0e14', stroke_width=1))
    pic.add(gun(cx, 44, 18, 4))
    pic.add(ellipse(cx, 22, 5, 8, fill=pic.linear([(0, '#0a1630'), (1, '#6fb4ff')])))
    return pic


@picture('turret')
def turret():
    pic = Picture(52, 52)
    pic.add(polygon([(16, 1), (36, 1), (51, 16), (51, 36), (36, 51), (16, 51), (1, 36), (1, 16)],
                    fill=pic.radial([(0, '#a0664a'), (1, '#3e2012')]), stroke='#1a0c06',
                    stroke_width=1))
    for x, y in ((8, 8), (44, 8), (8, 44), (44, 44)):
        pic.add(circle(x, y, 2.5, fill='#d09070'))
    pic.add(circle(26, 26, 15, fill='#2a1a14', stroke='#c08060', stroke_width=1.5))
    for angle in (0, 90, 180, 270):
        pic.add(rect(24, 6, 4, 9, fill='#5a3a2a', transform='rotate(%d 26 26)' % angle))
    pic.add(circle(26, 26, 9, fill=pic.radial([(0, '#ffffff'), (0.35, '#e0b0ff'), (1, VIOLET)])))
    return pic


@picture('mine')
def mine():
    pic = Picture(32, 32)
    pic.add(polygon([(16 + 15 * c, 16 + 15 * s) for c, s in _spikes(12)], fill='#59606c',
                    stroke='#1a1d22', stroke_width=1))
    pic.add(circle(16, 16, 10, fill=pic.radial([(0, '#8a919c'), (1, '#2b2f36')], cx=0.35,
                                                cy=0.35), stroke='#14161a', stroke_width=1))
    pic.add(circle(16, 16, 4.5, fill=pic.radial([(0, '#ffffff'), (0.4, '#ff6050'), (1, '#8a0c06')])))
    return pic


def _spikes(count):
    result = []
    for i in range(count * 2):
        radius = 1.0 if i % 2 == 0 else 0.62
        angle = math.pi * i / count
        result.append((radius * math.cos(angle), radius * math.sin(angle)))
    return result


def battery(x, y, barrels, spacing, length, colour='#30343c'):
    return [gun(x + (i - (barrels - 1) / 2) * spacing, y, length, 3, colour)
            for i in range(barrels)]


@picture('boss1')
def dreadnought():
    pic = Picture(180, 110)
    cx = 90
    for x in (cx - 40, cx - 14, cx + 14, cx + 40):
        pic.add(ellipse(x, 6, 6, 6, fill=ORANGE))
    pic.add(hull(pic, [(cx, 4), (cx - 50, 4), (cx - 60, 20), (cx - 60, 56), (cx - 36, 84),
                       (cx - 16, 100), (cx, 108)], cx, '#b9c0cc', '#4a505c'))
    pic.add(rect(cx - 26, 16, 52, 46, fill='#6a717e', stroke='#23262c', stroke_width=1.5))
    pic.add(rect(cx - 12, 22, 24, 20, fill=pic.linear([(0, '#1a2230'), (1, '#7fc8ff')])))
    for side in (-1, 1):
        x = cx + side * 70
        pic.add(circle(x, 48, 18, fill='#5a606c', stroke='#1a1d22', stroke_width=1.5))
        pic.add(battery(x, 50, 2, 8, 24))
        pic.add(rect(cx + side * 44 - 3, 30, 6, 40, fill=RED, opacity=0.8))
    pic.add(battery(cx, 70, 5, 6, 30))
    pic.add(circle(cx, 74, 10, fill='#3a3f48', stroke='#15171b', stroke_width=1))
    return pic


@picture('boss2')
def carrier():
    pic = Picture(220, 120)
    cx = 110
    for x in range(cx - 80, cx + 81, 32):
        pic.add(ellipse(x, 6, 6, 6, fill=ORANGE))
    pic.add(hull(pic, [(cx, 4), (cx - 100, 4), (cx - 108, 20), (cx - 108, 70), (cx - 90, 104),
                       (cx - 40, 112), (cx, 114)], cx, '#6f8fbf', '#1d2c4a'))
    pic.add(rect(cx - 70, 22, 140, 70, fill='#33496e', stroke='#0f1726', stroke_width=1.5))
    for x in range(cx - 60, cx + 61, 20):
        pic.add(line(x, 26, x, 88, stroke='#d8e4ff', stroke_width=1, stroke_dasharray='6 6',
                     opacity=0.6))
    pic.add(circle(cx, 56, 16, fill=pic.radial([(0, '#ffffff'), (0.35, '#e0b0ff'), (1, VIOLET)])))
    for side in (-1, 1):
        x = cx + side * 88
        pic.add(circle(x, 92, 11, fill='#46597f', stroke='#0f1726', stroke_width=1))
        pic.add(battery(x, 94, 2, 6, 20))
    return pic


@picture('boss3')
def mothership():
    pic = Picture(140, 110)
    cx = 70
    pic.add(ellipse(cx, 52, 66, 50, fill=pic.radial([(0, '#ff7a6a'), (0.6, '#a0201a'),
                                                     (1, '#3a0806')], cx=0.45, cy=0.35),
                    stroke='#200403', stroke_width=1.5))
    for angle in range(0, 360, 30):
        pic.add(rect(cx - 2, 6, 4, 12, fill='#5a0e0a', transform='rotate(%d %d 52)' % (angle, cx)))
    pic.add(circle(cx, 60, 22, fill='#3a0a08', stroke='#ff9060', stroke_width=2))
    pic.add(circle(cx, 60, 15, fill=pic.radial([(0, '#ffffff'), (0.3, '#fff27a'), (0.7, YELLOW),
                                                (1, '#a05a00')])))
    pic.add(circle(cx, 62, 5, fill='#2a1400'))
    pic.add(battery(cx, 92, 2, 10, 16))
    return pic


@picture('boss3_pod')
def mothership_pod():
    pic = Picture(64, 72)
    cx = 32
    pic.add(hull(pic, [(cx, 2), (cx - 22, 4), (cx - 30, 20), (cx - 30, 50), (cx - 18, 66),
                       (cx, 70)], cx, '#e05a48', '#5a100a'))
    pic.add(circle(cx, 30, 10, fill=pic.radial([(0, '#ffffff'), (0.35, '#e0b0ff'), (1, VIOLET)])))
    pic.add(rect(cx - 5, 46, 10, 10, fill='#3a3f48'))
    pic.add(gun(cx, 52, 18, 5))
    return pic


@picture('boss4')
def fortress():
    pic = Picture(180, 130)
    cx = 90
    gold = pic.linear([(0, '#fff0a0'), (0.5, GOLD), (1, '#5a3a08')])
    pic.add(polygon([(cx - 60, 2), (cx + 60, 2), (cx + 88, 30), (cx + 88, 96), (cx + 56, 126),
                     (cx - 56, 126), (cx - 88, 96), (cx - 88, 30)], fill='#16161c',
                    stroke=GOLD, stroke_width=3))
    pic.add(polygon([(cx - 44, 16), (cx + 44, 16), (cx + 66, 38), (cx + 66, 88), (cx + 44, 110),
                     (cx - 44, 110), (cx - 66, 88), (cx - 66, 38)], fill='#24242c', stroke=gold,
                    stroke_width=2))
    for x, y in ((cx - 70, 20), (cx + 70, 20), (cx - 70, 106), (cx + 70, 106)):
        pic.add(circle(x, y, 7, fill=gold, stroke='#3a2606', stroke_width=1))
    pic.add(circle(cx, 63, 26, fill='#0e0e12', stroke=gold, stroke_width=2))
    pic.add(circle(cx, 63, 18, fill=pic.radial([(0, '#ffffff'), (0.35, '#e0b0ff'), (1, VIOLET)])))
    pic.add(battery(cx, 100, 7, 7, 24, '#3a3526'))
    return pic


@picture('boss4_pod')
def fortress_pod():
    pic = Picture(70, 70)
    gold = pic.radial([(0, '#fff3b0'), (0.6, GOLD), (1, '#4a3006')], cx=0.4, cy=0.35)
    pic.add(circle(35, 35, 33, fill=gold, stroke='#3a2606', stroke_width=1.5))
    pic.add(circle(35, 35, 22, fill='#1c1a14', stroke='#fff0a0', stroke_width=1))
    for angle in range(0, 360, 45):
        pic.add(circle(35, 8, 4, fill=pic.radial([(0, '#ffffff'), (1, VIOLET)]),
                       transform='rotate(%d 35 35)' % angle))
    pic.add(circle(35, 35, 9, fill=pic.radial([(0, '#ffffff'), (0.4, '#e0b0ff'), (1, VIOLET)])))
    return pic


@picture('boss4_gun')
def fortress_gun():
    pic = Picture(56, 90)
    cx = 28
    pic.add(rect(cx - 20, 2, 40, 30, fill='#1c1c22', stroke=GOLD, stroke_width=2))
    pic.add(circle(cx, 24, 14, fill='#2a2a32', stroke=GOLD, stroke_width=1.5))
    for x in (cx - 8, cx + 8):
        pic.add(rect(x - 4, 26, 8, 62, fill=pic.linear([(0, '#4a4a56'), (0.5, '#9a9aa8'),
                                                        (1, '#2a2a32')], x2=1, y2=0),
                     stroke='#0c0c10', stroke_width=1))
        pic.add(rect(x - 2, 80, 4, 8, fill='#ff6a3a'))
    return pic

