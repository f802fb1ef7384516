"""The table of pictures: each drawing function registers itself under the
name of the picture file it makes (NAME.svg, rendered to NAME.png)."""

PICTURES = {}


def picture(name):
    def register(draw):
        if name in PICTURES:
            raise ValueError('picture %s drawn twice' % name)
        PICTURES[name] = draw
        return draw
    return register
