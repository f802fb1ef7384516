"""The colours every picture shares: deep space, blue steel, and the game's
own text colours (the menus' light blue, the panel's green)."""

SPACE_BLACK = '#03050b'
SPACE = '#070c1a'
SPACE_BLUE = '#0d1733'

STEEL = '#1c2940'
STEEL_MID = '#2c3d5c'
STEEL_LIGHT = '#4f6b93'
STEEL_EDGE = '#8aa8cf'

MENU_BLUE = '#3d95ff'  # the menus' text, $FF953D
PALE_BLUE = '#a9dcff'
CYAN = '#5fe3ff'
PANEL_GREEN = '#30ff00'  # the panel's text, red 48 green 255 blue 0
DIM_GREEN = '#145c12'
SCREEN = '#050a0c'

WHITE = '#f2f8ff'
YELLOW = '#ffd84a'
ORANGE = '#ff8c1a'
RED = '#ff3b2f'
VIOLET = '#b35cff'
GOLD = '#e0b040'
