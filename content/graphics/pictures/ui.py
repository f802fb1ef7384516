"""Menu and dialog pictures: buttons with their three patterns (0 under the
pointer, 1 at rest, 2 pressed), the sub-screen backgrounds, the dialog plate
and its messages. Positions the game uses are noted where a picture depends
on them."""

from .palette import (CYAN, MENU_BLUE, PALE_BLUE, PANEL_GREEN, STEEL_EDGE, STEEL_LIGHT,
                      STEEL_MID, WHITE)
from .registry import picture
from .space import backdrop, nebula, planet, stars
from .svg import Picture, line, polygon, rect, text


def chamfer(x, y, w, h, c):
    return [(x + c, y), (x + w - c, y), (x + w, y + c), (x + w, y + h - c), (x + w - c, y + h),
            (x + c, y + h), (x, y + h - c), (x, y + c)]


# Pattern 0 is lit (pointer over it), 1 at rest, 2 pressed in.
BUTTON_STATES = (
    dict(top='#2f6aa6', bottom='#143055', border='#a8e6ff', label=WHITE, shift=0),
    dict(top='#22344f', bottom='#0f1829', border='#4d7fb5', label=MENU_BLUE, shift=0),
    dict(top='#0b1320', bottom='#1a2b45', border=MENU_BLUE, label=PALE_BLUE, shift=1),
)


def button(width, height, draw_face, chamfer_size=None):
    """Three patterns side by side; draw_face(state, shift) adds the label or
    symbol. Outside the chamfered plate everything is transparent, so a
    shaped button reacts only over the plate."""
    pic = Picture(width * 3, height)
    c = chamfer_size if chamfer_size is not None else height // 3

    def one(index):
        state = BUTTON_STATES[index]
        fill = pic.linear([(0, state['top']), (1, state['bottom'])])
        shine = pic.linear([(0, '#ffffff', 0.22), (1, '#ffffff', 0)])
        items = [
            polygon(chamfer(1, 1, width - 2, height - 2, c), fill=fill, stroke=state['border'],
                    stroke_width=2),
            polygon(chamfer(4, 4, width - 8, (height - 8) // 2, max(c - 3, 1)), fill=shine)
            if index != 2 else '',
            line(c + 4, height - 5, width - c - 4, height - 5, stroke=state['border'],
                 stroke_width=1, opacity=0.6),
        ]
        items.append(draw_face(state, state['shift']))
        return items

    pic.frames(3, width, height, one)
    return pic


def labelled_button(width, height, label, size):
    def face(state, shift):
        return text(width / 2 + shift, height / 2 + size * 0.36 + shift, label, size,
                    state['label'], anchor='middle', letter_spacing=1.5)
    return button(width, height, face)


# Main menu buttons: Help 483,31; Options 589,102; Start 483,191; Hight
# 597,256; Visit 586,353; Exit 482,432. At 180 x 56 none of them overlaps
# another and the rightmost ends at 777.
MENU_WIDTH, MENU_HEIGHT = 180, 56

for _name, _label in (('Start', 'START'), ('Options', 'OPTIONS'), ('Hight', 'HIGH SCORES'),
                      ('Help', 'HELP'), ('Visit', 'VISIT SITE'), ('Exit', 'EXIT')):
    picture('menu_' + _name)(
        lambda label=_label: labelled_button(MENU_WIDTH, MENU_HEIGHT, label, 19))


@picture('back_button')
def back_button():
    # At 556,538 on every sub-screen.
    def face(state, shift):
        return [polygon([(22 + shift, 24 + shift), (36 + shift, 14 + shift),
                         (36 + shift, 34 + shift)], fill=state['label']),
                text(98 + shift, 31 + shift, 'BACK', 18, state['label'], anchor='middle',
                     letter_spacing=2)]
    return button(170, 48, face)


@picture('OptionsBtn')
def options_button():
    """The options screen's buttons and its two edit fields. The game writes a
    button's caption at its top-left corner and centres an edit's text. An
    edit shows pattern 0 while it is not focused and 1 while it is, so 0 is
    the quiet plate here; the buttons show 1 at rest and 2 pressed."""
    width, height = 320, 40
    pic = Picture(width * 3, height)
    looks = (
        dict(top='#121c2d', bottom='#0b1220', border='#2e4a6e', line='#2e4a6e'),
        dict(top='#1d2d47', bottom='#0e1728', border='#4d7fb5', line=CYAN),
        dict(top='#0a111d', bottom='#182840', border=MENU_BLUE, line=MENU_BLUE),
    )

    def one(index):
        look = looks[index]
        fill = pic.linear([(0, look['top']), (1, look['bottom'])])
        return [
            polygon([(0, 0), (width - 14, 0), (width - 1, 13), (width - 1, height - 1),
                     (0, height - 1)], fill=fill, stroke=look['border'], stroke_width=1.5),
            line(0, height - 2, width - 1, height - 2, stroke=look['line'], stroke_width=2),
            rect(width - 10, height - 12, 6, 6, fill=look['line'], opacity=0.8),
        ]

    pic.frames(3, width, height, one)
    return pic


@picture('clear_button')
def clear_button():
    # At 250,527; the web button starts at 390.
    return labelled_button(130, 44, 'CLEAR', 16)


@picture('view_whs')
def view_button():
    # At 390,527; the back button starts at 556.
    return labelled_button(156, 44, 'WEB SCORES', 15)


def arrow_button(pointing_up):
    # Help pages: up at 655,430, down at 655,488; hit-tested by their shape.
    width, height = 56, 52
    pic = Picture(width * 3, height)

    def one(index):
        state = BUTTON_STATES[index]
        fill = pic.linear([(0, state['top']), (1, state['bottom'])])
        s = state['shift']
        if pointing_up:
            outline = [(28, 2), (54, 28), (40, 28), (40, 50), (16, 50), (16, 28), (2, 28)]
        else:
            outline = [(16, 2), (40, 2), (40, 24), (54, 24), (28, 50), (2, 24), (16, 24)]
        return [polygon([(x + s, y + s) for x, y in outline], fill=fill, stroke=state['border'],
                        stroke_width=2, stroke_linejoin='round')]

    pic.frames(3, width, height, one)
    return pic


picture('up')(lambda: arrow_button(True))
picture('down')(lambda: arrow_button(False))

# Dialog buttons: confirm at 30,120 and cancel at 180,120 inside the dialog,
# the name dialog's "ok" at 100,120.
picture('yes')(lambda: labelled_button(130, 42, 'YES', 17))
picture('no')(lambda: labelled_button(130, 42, 'NO', 17))
picture('ok')(lambda: labelled_button(130, 42, 'OK', 17))

DIALOG_WIDTH, DIALOG_HEIGHT = 340, 180
DIALOG_FACE = '#111b2e'


@picture('dlg')
def dialog():
    pic = Picture(DIALOG_WIDTH, DIALOG_HEIGHT)
    w, h = DIALOG_WIDTH, DIALOG_HEIGHT
    fill = pic.linear([(0, '#18253d'), (0.5, DIALOG_FACE), (1, '#0c1322')])
    pic.add(
        polygon(chamfer(1, 1, w - 2, h - 2, 16), fill=fill, stroke=STEEL_EDGE, stroke_width=2),
        polygon(chamfer(6, 6, w - 12, h - 12, 12), fill='none', stroke=MENU_BLUE,
                stroke_width=1, opacity=0.7),
        line(24, 112, w - 24, 112, stroke=STEEL_LIGHT, stroke_width=1, opacity=0.7),
    )
    for x in (12, w - 16):
        pic.add(rect(x, 70, 4, 30, fill=CYAN, opacity=0.6))
    return pic


def message(width, height, lines, size=20, colour=PALE_BLUE):
    """Text to lay over the dialog plate; everything around the letters is
    transparent."""
    pic = Picture(width, height)
    for index, content in enumerate(lines):
        pic.add(text(width / 2, size + 2 + index * size * 1.35, content, size, colour,
                     anchor='middle'))
    return pic


# Message positions inside the dialog: "clear" 35,30; "exit" 85,60;
# "sendres" 40,25; "enter" 25,20. The buttons begin at 120.
picture('msg_clear')(lambda: message(270, 76, ['Clear the table of', 'high scores?']))
picture('msg_exit')(lambda: message(170, 44, ['Leave the game?'], size=18))
picture('msg_sendres')(lambda: message(260, 84, ['Send your result to', 'the online table?']))


@picture('msg_enter')
def enter_message():
    """The name dialog: the score is written at 200,17 of the dialog and the
    name field lies at 60,70 (200 x 50); this picture sits at 25,20, so the
    caption ends before the score and the field's frame surrounds the name."""
    pic = Picture(290, 100)
    pic.add(text(0, 20, 'Your score:', 20, PALE_BLUE))
    pic.add(text(0, 44, 'Enter your name', 14, STEEL_EDGE, weight='normal'))
    pic.add(polygon(chamfer(33, 49, 204, 48, 6), fill='#080e1a', stroke=MENU_BLUE,
                    stroke_width=1.5))
    return pic


def panel_screen(pic, seed):
    """The sub-screens' backdrop: space with a console panel in the middle
    (100..740 across, 60..528 down) and a band for the screen's title."""
    pic.add(backdrop(pic))
    pic.add(nebula(pic, 650, 120, 260, 160, '#3a2a7a', 0.35))
    pic.add(nebula(pic, 120, 520, 300, 170, '#153f6e', 0.35))
    pic.add(stars(pic, seed, 260))
    pic.add(planet(pic, 60, 600, 150, '#5f7fb0', '#1a2846', '#6fb7ff'))
    face = pic.linear([(0, '#131e33'), (1, '#0a111f')])
    pic.add(polygon(chamfer(100, 60, 640, 468, 26), fill=face, opacity=0.93, stroke=STEEL_EDGE,
                    stroke_width=2))
    pic.add(polygon(chamfer(108, 68, 624, 452, 20), fill='none', stroke=MENU_BLUE,
                    stroke_width=1, opacity=0.6))
    band = pic.linear([(0, '#1f3354'), (1, '#121d31')])
    pic.add(polygon([(240, 82), (600, 82), (620, 102), (620, 138), (220, 138), (220, 102)],
                    fill=band, stroke=STEEL_LIGHT, stroke_width=1))
    for x in (124, 700):
        pic.add(rect(x, 200, 6, 160, fill=STEEL_MID), rect(x + 1, 210, 4, 40, fill=CYAN,
                                                              opacity=0.5))


@picture('bcg_menu')
def options_background():
    # Options (title at 300,92) and help (title at 320,95, pages at 128,69).
    pic = Picture(800, 600)
    panel_screen(pic, 11)
    return pic


@picture('bcg_scores')
def scores_background():
    """The rows are written at y = 168 + i * 35.6: rank at 180, name at 265,
    score at 520."""
    pic = Picture(800, 600)
    panel_screen(pic, 23)
    pic.add(text(420, 124, 'HIGH SCORES', 34, PANEL_GREEN, anchor='middle', letter_spacing=3))
    for x, label in ((180, 'RANK'), (265, 'NAME'), (520, 'SCORE')):
        pic.add(text(x, 158, label, 11, STEEL_EDGE, letter_spacing=2))
    for i in range(10):
        y = round(i * 35.6) + 164
        pic.add(rect(168, y, 500, 28, fill='#1a2a46' if i % 2 == 0 else '#121d33', opacity=0.8))
    pic.add(line(168, 146, 668, 146, stroke=STEEL_LIGHT, stroke_width=1))
    return pic

