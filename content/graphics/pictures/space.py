"""Star fields, nebulae and planets for the backgrounds."""

from .palette import SPACE, SPACE_BLACK, SPACE_BLUE
from .svg import Random, circle, ellipse, group, rect

STAR_COLOURS = ('#ffffff', '#dfe9ff', '#bcd2ff', '#fff1d6', '#ffd9b0', '#cfe0ff')


def backdrop(pic):
    """Deep space from black at the top to a faint blue at the bottom."""
    fill = pic.linear([(0, SPACE_BLACK), (0.6, SPACE), (1, SPACE_BLUE)])
    return rect(0, 0, pic.width, pic.height, fill=fill)


def nebula(pic, cx, cy, rx, ry, colour, opacity, wrap=False):
    """A soft cloud; with wrap it is repeated one picture away on every side,
    so that a tiled picture shows no seam."""
    fill = pic.radial([(0, colour, opacity), (0.55, colour, opacity * 0.45), (1, colour, 0)])
    offsets = [(0, 0)]
    if wrap:
        offsets = [(dx, dy) for dx in (-pic.width, 0, pic.width)
                   for dy in (-pic.height, 0, pic.height)]
    return [ellipse(cx + dx, cy + dy, rx, ry, fill=fill) for dx, dy in offsets]


def stars(pic, seed, count, wrap=False, area=None):
    """Pin-point stars, most of them faint; a few bright ones with a halo.
    With wrap a star near an edge is drawn again across it."""
    rng = Random(seed)
    x0, y0, width, height = area or (0, 0, pic.width, pic.height)
    halo = pic.blur(1.2)
    result = []
    for _ in range(count):
        x = x0 + rng.uniform(0, width)
        y = y0 + rng.uniform(0, height)
        size = rng.random() ** 3
        colour = STAR_COLOURS[int(rng.uniform(0, len(STAR_COLOURS)))]
        brightness = 0.35 + 0.65 * rng.random()
        radius = 0.5 + 1.3 * size
        copies = [(0, 0)]
        if wrap:
            copies = [(dx, dy) for dx in (-pic.width, 0, pic.width)
                      for dy in (-pic.height, 0, pic.height)
                      if -4 <= x + dx <= pic.width + 4 and -4 <= y + dy <= pic.height + 4]
        for dx, dy in copies:
            if size > 0.45:
                result.append(circle(x + dx, y + dy, radius * 2.6, fill=colour,
                                     opacity=0.35 * brightness, filter=halo))
            result.append(circle(x + dx, y + dy, radius, fill=colour, opacity=brightness))
    return group(result)


def planet(pic, cx, cy, r, light, dark, rim, light_from=(-0.45, -0.4)):
    """A lit sphere with an atmosphere rim and a few bands."""
    body = pic.radial([(0, light), (0.55, dark), (1, '#02040a')],
                      cx=0.5 + light_from[0] * 0.5, cy=0.5 + light_from[1] * 0.5, r=0.85)
    glow = pic.radial([(0.82, rim, 0), (0.9, rim, 0.55), (1, rim, 0)])
    bands = pic.uid('p')
    pic.defs.append('<clipPath id="%s"><circle cx="%d" cy="%d" r="%d"/></clipPath>'
                    % (bands, cx, cy, r))
    stripes = [ellipse(cx, cy + r * k, r * 1.3, r * 0.08, fill=dark, opacity=0.35)
               for k in (-0.55, -0.2, 0.15, 0.45)]
    return group([
        circle(cx, cy, r * 1.12, fill=glow),
        circle(cx, cy, r, fill=body),
        group(stripes, clip_path='url(#%s)' % bands),
    ])
