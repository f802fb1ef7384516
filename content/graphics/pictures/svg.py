"""A small SVG writer: elements as strings, gradients and filters as defs.

Coordinates are pixels of the finished picture. Keyword arguments become
attributes, with '_' written as '-' (stroke_width -> stroke-width).
"""

import math
import re


def attrs(values):
    parts = []
    for key, value in values.items():
        if value is None:
            continue
        if isinstance(value, float):
            value = fmt(value)
        parts.append(' %s="%s"' % (key.rstrip('_').replace('_', '-'), value))
    return ''.join(parts)


def fmt(number):
    text = '%.2f' % number
    return text.rstrip('0').rstrip('.') if '.' in text else text


def flatten(items):
    """Elements given as a string or as nested lists of strings."""
    if isinstance(items, str):
        return items
    return ''.join(flatten(item) for item in items)


def element(tag, children=None, **values):
    if children is None:
        return '<%s%s/>' % (tag, attrs(values))
    children = flatten(children)
    return '<%s%s>%s</%s>' % (tag, attrs(values), children, tag)


def rect(x, y, w, h, **values):
    return element('rect', x=float(x), y=float(y), width=float(w), height=float(h), **values)


def circle(cx, cy, r, **values):
    return element('circle', cx=float(cx), cy=float(cy), r=float(r), **values)


def ellipse(cx, cy, rx, ry, **values):
    return element('ellipse', cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **values)


def line(x1, y1, x2, y2, **values):
    return element('line', x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **values)


def points_text(points):
    return ' '.join('%s,%s' % (fmt(x), fmt(y)) for x, y in points)


def polygon(points, **values):
    return element('polygon', points=points_text(points), **values)


def group(children, **values):
    return element('g', children, **values)


def text(x, y, content, size, fill, anchor='start', weight='bold', family='Liberation Sans',
         **values):
    content = content.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    return element('text', content, x=float(x), y=float(y), font_family=family,
                   font_size=float(size), font_weight=weight, fill=fill, text_anchor=anchor,
                   **values)


def mirrored(half, cx):
    """A symmetric outline from its left half, listed from top to bottom."""
    return list(half) + [(2 * cx - x, y) for x, y in reversed(half)]


def star_points(cx, cy, outer, inner, count, turn=0.0):
    result = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        angle = turn + math.pi * i / count - math.pi / 2
        result.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return result


def gear_points(cx, cy, outer, inner, teeth, turn=0.0):
    """A cog outline: flat-topped teeth around a rim."""
    result = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        base = turn + i * step
        for offset, radius in ((0.0, inner), (0.18, outer), (0.5, outer), (0.68, inner)):
            angle = base + offset * step
            result.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return result


class Random:
    """A fixed linear congruential generator: the same picture on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def random(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def uniform(self, low, high):
        return low + (high - low) * self.random()


class Picture:
    """One SVG document of width x height pixels."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.body = []
        self.next_id = 0

    def uid(self, prefix):
        self.next_id += 1
        return '%s%d' % (prefix, self.next_id)

    def add(self, *items):
        for item in items:
            self.body.append(flatten(item))

    def linear(self, stops, x1=0.0, y1=0.0, x2=0.0, y2=1.0):
        """stops: (offset, colour) or (offset, colour, opacity); returns url(#id)."""
        ident = self.uid('l')
        self.defs.append(element('linearGradient', self.stop_list(stops), id=ident,
                                 x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2)))
        return 'url(#%s)' % ident

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5):
        ident = self.uid('r')
        self.defs.append(element('radialGradient', self.stop_list(stops), id=ident,
                                 cx=float(cx), cy=float(cy), r=float(r)))
        return 'url(#%s)' % ident

    @staticmethod
    def stop_list(stops):
        result = []
        for stop in stops:
            offset, colour = stop[0], stop[1]
            opacity = stop[2] if len(stop) > 2 else None
            result.append(element('stop', offset=float(offset), stop_color=colour,
                                  stop_opacity=None if opacity is None else float(opacity)))
        return result

    def blur(self, deviation):
        ident = self.uid('b')
        self.defs.append(element(
            'filter', element('feGaussianBlur', stdDeviation=float(deviation)), id=ident,
            x='-50%', y='-50%', width='200%', height='200%'))
        return 'url(#%s)' % ident

    def darken(self, factor):
        """Colours scaled down, coverage kept: a dim but solid copy."""
        ident = self.uid('d')
        values = '%s 0 0 0 0 0 %s 0 0 0 0 0 %s 0 0 0 0 0 1 0' % ((fmt(factor),) * 3)
        self.defs.append(element('filter', element('feColorMatrix', type='matrix', values=values),
                                 id=ident))
        return 'url(#%s)' % ident

    def clip_rect(self, x, y, w, h):
        ident = self.uid('c')
        self.defs.append(element('clipPath', rect(x, y, w, h), id=ident))
        return 'url(#%s)' % ident

    def frames(self, count, width, height, draw):
        """Patterns side by side: draw(index) gives the content of one pattern
        in its own 0..width x 0..height space, clipped to it so that nothing
        spills into a neighbour."""
        for index in range(count):
            self.add(element('svg', draw(index), x=index * width, y=0, width=width,
                             height=height, overflow='hidden'))

    def embed(self, other, x, y, scale=1.0):
        """Another picture placed into this one; its gradients and filters are
        renamed so that they cannot clash with this picture's."""
        prefix = self.uid('e') + '_'
        inner = element('defs', other.defs) + ''.join(other.body)
        inner = re.sub(r'id="', 'id="' + prefix, inner)
        inner = inner.replace('url(#', 'url(#' + prefix)
        return element('svg', inner, x=float(x), y=float(y), width=float(other.width * scale),
                       height=float(other.height * scale),
                       viewBox='0 0 %d %d' % (other.width, other.height))

    def document(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d">%s%s</svg>\n' % (
                    self.width, self.height, self.width, self.height,
                    element('defs', self.defs), ''.join(self.body)))
