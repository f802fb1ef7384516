"""Shots, bonus carriers, hit flashes and explosions.

Effects fade by opacity; on the way to the lists a fading pixel turns darker
and, once faint enough, transparent (tools/artkey), so an explosion cools
from white through orange to dark smoke and is gone in its last pattern."""

import math

from .palette import ORANGE, RED, VIOLET, YELLOW
from .registry import picture
from .ships import player_ship
from .svg import Picture, Random, circle, ellipse, group, line, polygon, rect, star_points


# ---- Shots (shoots.dxg), nose along the flight: up for the player's ----


def bolt(pic, width, height, core, glow):
    fill = pic.linear([(0, core), (0.5, glow), (1, glow, 0.4)])
    return [ellipse(width / 2, height / 2, width / 2, height / 2, fill=glow, opacity=0.55),
            ellipse(width / 2, height / 2 - 1, width / 2 - 1.5, height / 2 - 2, fill=fill)]


@picture('shot_player_laser')
def player_laser():
    pic = Picture(6, 20)
    pic.add(bolt(pic, 6, 20, '#ffffff', '#3fe8ff'))
    return pic


@picture('shot_player_rocket')
def player_rocket():
    pic = Picture(10, 26)
    pic.add(polygon([(5, 19), (8, 26), (5, 23), (2, 26)], fill=ORANGE))
    pic.add(polygon([(2, 14), (0, 20), (3, 18)], fill='#9aa6ba'))
    pic.add(polygon([(8, 14), (10, 20), (7, 18)], fill='#9aa6ba'))
    pic.add(polygon([(5, 0), (7.5, 5), (7.5, 20), (2.5, 20), (2.5, 5)],
                    fill=pic.linear([(0, '#b0b8c8'), (0.5, '#ffffff'), (1, '#8a93a6')], x2=1,
                                    y2=0)))
    pic.add(polygon([(5, 0), (7.5, 5), (2.5, 5)], fill=RED))
    return pic


@picture('shot_player_plasma')
def player_plasma():
    pic = Picture(8, 22)
    pic.add(bolt(pic, 8, 22, '#f0ffe0', '#50ff40'))
    return pic


def ball(pic, size, core, rim, outer):
    return circle(size / 2, size / 2, size / 2 - 0.5,
                  fill=pic.radial([(0, core), (0.45, rim), (1, outer)]))


@picture('shot_blaster')
def blaster():
    pic = Picture(8, 8)
    pic.add(ball(pic, 8, '#ffffff', '#ff5a4a', '#a01010'))
    return pic


@picture('shot_laser')
def enemy_laser():
    pic = Picture(4, 30)
    pic.add(rect(0, 0, 4, 30, rx=2, fill='#ff4a1a'))
    pic.add(rect(1.2, 1, 1.6, 28, rx=0.8, fill='#ffe0b0'))
    return pic


@picture('shot_shell')
def shell():
    pic = Picture(14, 14)
    pic.add(circle(7, 7, 6.5, fill=ORANGE))
    pic.add(circle(7, 7, 5, fill=pic.radial([(0, '#8a8f98'), (1, '#2a2d33')], cx=0.35, cy=0.35)))
    return pic


@picture('shot_spread')
def spread():
    pic = Picture(10, 10)
    pic.add(polygon([(5, 0), (10, 5), (5, 10), (0, 5)], fill=YELLOW, stroke='#fff6c0',
                    stroke_width=1))
    return pic


@picture('shot_orb')
def orb():
    pic = Picture(12, 12)
    pic.add(ball(pic, 12, '#ffffff', '#d9a0ff', VIOLET))
    return pic


@picture('shot_shard')
def shard():
    pic = Picture(8, 8)
    pic.add(polygon([(4, 0), (5.5, 3), (8, 4), (5, 5), (4, 8), (3, 5), (0, 3.5), (3, 3)],
                    fill='#fff8e0', stroke='#ffb040', stroke_width=0.8))
    return pic


# ---- Bonus carriers (bonuses.dxg), 32 x 32 ----


def disc(pic, light, dark):
    return [circle(16, 16, 15.5, fill='#0b0f18'),
            circle(16, 16, 14, fill=pic.radial([(0, light), (1, dark)], cx=0.4, cy=0.35),
                   stroke='#e8f0ff', stroke_width=1.2)]


BONUS_ICONS = {}


def bonus(name):
    def register(draw):
        BONUS_ICONS[name] = draw
        return picture('bonus_' + name)(lambda: carrier(draw))
    return register


def carrier(draw):
    pic = Picture(32, 32)
    pic.add(draw(pic))
    return pic


@bonus('life')
def life_icon(pic):
    return disc(pic, '#6fe070', '#115a18') + [
        group(player_ship(pic, 0.0, 0.5), transform='translate(6,5) scale(0.34)')]


@bonus('ammo')
def ammo_icon(pic):
    items = disc(pic, '#ffb060', '#8a3a00')
    for x in (12, 20):
        items += [polygon([(x, 6), (x + 3, 10), (x + 3, 22), (x - 3, 22), (x - 3, 10)],
                          fill='#f2f6ff', stroke='#3a2000', stroke_width=0.8),
                  polygon([(x, 6), (x + 3, 10), (x - 3, 10)], fill=RED),
                  rect(x - 1.5, 22, 3, 4, fill=YELLOW)]
    return items


@bonus('dead')
def dead_icon(pic):
    return disc(pic, '#a060d0', '#2e0a4a') + [
        ellipse(16, 14, 8, 7.5, fill='#f0ece0'),
        rect(11.5, 18, 9, 6, rx=1.5, fill='#f0ece0'),
        circle(13, 14, 2.3, fill='#2e0a4a'), circle(19, 14, 2.3, fill='#2e0a4a'),
        polygon([(16, 16.5), (17.3, 19), (14.7, 19)], fill='#2e0a4a'),
        line(14, 21, 14, 24, stroke='#2e0a4a', stroke_width=0.9),
        line(18, 21, 18, 24, stroke='#2e0a4a', stroke_width=0.9)]


@bonus('killall')
def killall_icon(pic):
    return disc(pic, '#ff6050', '#6a0a06') + [
        polygon(star_points(16, 16, 12, 4.5, 8), fill='#fffbe8', stroke='#ffd040',
                stroke_width=0.8)]


@bonus('armor')
def armor_icon(pic):
    return disc(pic, '#7fa8e0', '#1a3260') + [
        polygon([(16, 6), (24, 9), (23, 18), (16, 26), (9, 18), (8, 9)], fill='#d8ecff',
                stroke='#1a3260', stroke_width=1),
        polygon([(16, 9), (21, 11), (20.5, 17.5), (16, 23)], fill='#6fa0e0')]


@bonus('upgrade')
def upgrade_icon(pic):
    return disc(pic, '#ffe070', '#8a6000') + [
        polygon([(8, 16), (16, 7), (24, 16), (20, 16), (16, 12), (12, 16)], fill='#3a2600'),
        polygon([(8, 24), (16, 15), (24, 24), (20, 24), (16, 20), (12, 24)], fill='#3a2600')]


@bonus('health')
def health_icon(pic):
    return disc(pic, '#ffffff', '#9aa6ba') + [
        rect(13, 7, 6, 18, fill=RED), rect(7, 13, 18, 6, fill=RED)]


# ---- Hit flashes (damages.dxg) and explosions (explosions.dxg) ----


def fireball(pic, x, y, radius, heat, opacity):
    """heat 1 is white-hot, 0 a dull red ember."""
    core = '#ffffff' if heat > 0.7 else ('#fff2a0' if heat > 0.45 else '#ffb040')
    mid = YELLOW if heat > 0.6 else (ORANGE if heat > 0.3 else '#c2401a')
    rim = ORANGE if heat > 0.5 else '#8a2010'
    fill = pic.radial([(0, core), (0.4, mid), (0.8, rim), (1, rim, 0)])
    return circle(x, y, radius, fill=fill, opacity=max(0.0, min(1.0, opacity)))


def smoke(pic, x, y, radius, opacity, tone='#5a5e68'):
    fill = pic.radial([(0, tone), (0.7, '#34373f'), (1, '#202228', 0)])
    return circle(x, y, radius, fill=fill, opacity=max(0.0, min(1.0, opacity)))


def burst(pic, rng, size, t, blobs, flash_colour='#ffffff', debris=10):
    """One explosion at time t (0 start, 1 gone) in a size x size pattern."""
    c = size / 2
    items = []
    puffs = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.05, 0.3), rng.uniform(0.55, 1.0))
             for _ in range(blobs)]
    pieces = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.6, 1.0)) for _ in range(debris)]
    grow = 1 - (1 - t) ** 2
    # Smoke rises under the fire as it cools.
    for angle, distance, scale in puffs:
        if t > 0.35:
            r = size * 0.2 * scale * (0.6 + grow)
            x = c + math.cos(angle) * distance * size * (0.5 + grow)
            y = c + math.sin(angle) * distance * size * (0.5 + grow)
            items.append(smoke(pic, x, y, r, (1 - t) * 1.6 * min(1.0, (t - 0.35) * 5)))
    for angle, distance, scale in puffs:
        r = size * 0.22 * scale * (0.35 + 0.9 * grow)
        x = c + math.cos(angle) * distance * size * grow
        y = c + math.sin(angle) * distance * size * grow
        items.append(fireball(pic, x, y, r, 1 - t * 1.2, 1.6 - t * 2.2))
    if t < 0.25:
        items.append(circle(c, c, size * (0.12 + t * 0.9), fill=pic.radial(
            [(0, '#ffffff'), (0.5, flash_colour), (1, flash_colour, 0)]), opacity=1 - t * 3))
    for angle, speed in pieces:
        if t < 0.85:
            d = size * 0.48 * speed * grow
            x, y = c + math.cos(angle) * d, c + math.sin(angle) * d
            items.append(line(x, y, x - math.cos(angle) * 3, y - math.sin(angle) * 3,
                              stroke='#ffe0a0' if t < 0.4 else '#8a8f98', stroke_width=1.6,
                              opacity=1 - t))
    return items


def animation(size, frames, draw):
    pic = Picture(size * frames, size)
    pic.frames(frames, size, size, lambda i: draw(pic, i / (frames - 1)))
    return pic


def hit(pic, size, t, seed, colour):
    rng = Random(seed)
    c = size / 2
    items = []
    if t < 0.7:
        items.append(circle(c, c, size * (0.2 + 0.25 * t), fill=pic.radial(
            [(0, '#ffffff'), (0.5, colour), (1, colour, 0)]), opacity=1 - t * 1.3))
    for _ in range(9):
        angle = rng.uniform(0, 2 * math.pi)
        speed = rng.uniform(0.5, 1.0)
        d = size * 0.4 * speed * (0.3 + 0.8 * t)
        x, y = c + math.cos(angle) * d, c + math.sin(angle) * d
        tail = size * 0.14
        items.append(line(x, y, x - math.cos(angle) * tail, y - math.sin(angle) * tail,
                          stroke='#fff4c0' if t < 0.4 else (YELLOW if t < 0.7 else ORANGE),
                          stroke_width=2, stroke_linecap='round', opacity=1 - 0.7 * t))
    return items


picture('damage_spark')(lambda: animation(24, 6, lambda pic, t: hit(pic, 24, t, 5, ORANGE)))
picture('damage_flash')(lambda: animation(40, 6, lambda pic, t: hit(pic, 40, t, 9, YELLOW)))


picture('explosion_player_blast')(lambda: animation(
    96, 16, lambda pic, t: burst(pic, Random(31), 96, t, 7, '#9fd8ff', 14)))
picture('explosion_small')(lambda: animation(
    64, 12, lambda pic, t: burst(pic, Random(7), 64, t, 5)))
picture('explosion_large')(lambda: animation(
    128, 16, lambda pic, t: burst(pic, Random(13), 128, t, 9, debris=18)))


@picture('explosion_boss')
def boss_explosion():
    """A chain of blasts over the hull, then one huge fireball and a ring."""
    size = 192

    def draw(pic, t):
        items = []
        rng = Random(77)
        for start, x, y in ((0.0, -40, -20), (0.1, 35, 10), (0.2, -10, 35), (0.3, 30, -35)):
            local = (t - start) / 0.45
            if 0 <= local <= 1:
                blast = burst(pic, Random(int(start * 100) + 3), 96, local, 4, debris=6)
                items.append(group(blast, transform='translate(%d,%d)' % (48 + x, 48 + y)))
        local = (t - 0.35) / 0.65
        if local >= 0:
            items.append(burst(pic, rng, size, local, 10, '#fff6c0', 22))
            ring = size * (0.15 + 0.45 * local)
            items.append(circle(size / 2, size / 2, ring, fill='none', stroke='#d0c8c0',
                                stroke_width=6 * (1 - local) + 1, opacity=1 - local))
        return items

    return animation(size, 20, draw)

