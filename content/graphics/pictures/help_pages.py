"""The help screen's pages, one pattern each: the controls, the bonuses and
the enemies. The page lies at 128,69 over the screen's title ("Help" at
320,95) and left of the page buttons (655), so its top stays transparent."""

from .effects import BONUS_ICONS, carrier
from .palette import MENU_BLUE, PALE_BLUE, PANEL_GREEN, STEEL_EDGE, WHITE
from .registry import PICTURES, picture
from .svg import Picture, line, polygon, rect, text
from .ui import chamfer

WIDTH, HEIGHT = 520, 460
TOP = 78  # the title's band above stays see-through

CONTROLS = (
    ('Arrows, H J K L, keypad', 'fly'),
    ('Space, Ctrl', 'fire (hold)'),
    ('Shift, Enter', 'switch to rockets and back'),
    ('P, Pause', 'pause'),
    ('Esc', 'leave the game'),
    ('Alt + Enter', 'full screen or window'),
    ('Alt + Backspace', 'frame rate on or off'),
    ('Joystick', 'flies and fires too'),
)

BONUSES = (
    ('life', 'Extra life', 'one more ship, up to three'),
    ('ammo', 'Rockets', 'ten more rockets'),
    ('health', 'Energy', 'repairs 20 points of energy'),
    ('armor', 'Armour', 'enemy shots do half damage for 22 s'),
    ('upgrade', 'Weapon upgrade', 'twin guns; a second one: a fan'),
    ('killall', 'Destroy all', 'every enemy on screen explodes'),
    ('dead', 'Trap', 'takes half of your energy!'),
)

ENEMIES = (
    ('fighter', 'Fighter', 'fast and fragile'),
    ('ace', 'Ace', 'fires a spread'),
    ('interceptor', 'Interceptor', 'quick laser shots'),
    ('gunship', 'Gunship', 'twin lasers, armoured'),
    ('bomber', 'Bomber', 'cannon and spread'),
    ('turret', 'Turret', 'spiralling orbs'),
    ('mine', 'Mine', 'bursts in all directions'),
    ('boss1', 'Bosses', 'one guards each level'),
)


def page(pic, heading):
    face = pic.linear([(0, '#142038'), (1, '#0b1222')])
    items = [polygon(chamfer(2, TOP, WIDTH - 4, HEIGHT - TOP - 2, 18), fill=face,
                     stroke=MENU_BLUE, stroke_width=2),
             text(WIDTH / 2, TOP + 32, heading, 20, PANEL_GREEN, anchor='middle',
                  letter_spacing=3),
             line(40, TOP + 44, WIDTH - 40, TOP + 44, stroke=STEEL_EDGE, stroke_width=1)]
    return items


def controls(pic):
    items = page(pic, 'CONTROLS')
    for row, (keys, action) in enumerate(CONTROLS):
        y = TOP + 80 + row * 40
        items.append(rect(30, y - 20, 220, 28, rx=4, fill='#1d2d4a', stroke='#3a5680',
                          stroke_width=1))
        items.append(text(140, y, keys, 14, WHITE, anchor='middle'))
        items.append(text(270, y, action, 15, PALE_BLUE, weight='normal'))
    return items


def bonuses(pic):
    items = page(pic, 'BONUSES')
    for row, (name, title, effect) in enumerate(BONUSES):
        y = TOP + 58 + row * 46
        items.append(pic.embed(carrier(BONUS_ICONS[name]), 36, y, 1.1))
        items.append(text(90, y + 16, title, 15, WHITE))
        items.append(text(90, y + 33, effect, 13, PALE_BLUE, weight='normal'))
    return items


def enemies(pic):
    items = page(pic, 'ENEMIES')
    for index, (name, title, note) in enumerate(ENEMIES):
        column, row = index % 2, index // 2
        x, y = 24 + column * 250, TOP + 60 + row * 80
        ship = PICTURES[name]()
        scale = min(56 / ship.width, 56 / ship.height, 1.2)
        items.append(pic.embed(ship, x + (60 - ship.width * scale) / 2,
                               y + (60 - ship.height * scale) / 2, scale))
        items.append(text(x + 70, y + 26, title, 15, WHITE))
        items.append(text(x + 70, y + 44, note, 12, PALE_BLUE, weight='normal'))
    return items


@picture('help')
def help_pages():
    pic = Picture(WIDTH * 3, HEIGHT)
    pic.frames(3, WIDTH, HEIGHT, lambda i: (controls, bonuses, enemies)[i](pic))
    return pic
