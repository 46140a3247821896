"""What the converters of generated icon code share: reading call arguments out of source
text, and writing the SVG that draws what the code draws (paths with their paints, gradients
in user space with an optional matrix), so tests can render it beside the icon's source.
Each converter is run as TOOL [--option VALUE ...] IN OUT [IN OUT ...]."""
import re
import sys
from xml.sax.saxutils import quoteattr

NUMBER = r"-?[0-9.]+(?:[eE][-+]?[0-9]+)?"


def number(text):
    return float(text.strip().rstrip("f"))


_SPECIAL = {}


def split_arguments(text, separator=","):
    """The top-level parts of an argument list, split at `separator` outside brackets and
    string literals."""
    special = _SPECIAL.get(separator)
    if special is None:
        special = _SPECIAL[separator] = re.compile(r"[()\[\]{}\"'\\]|" + re.escape(separator))
    parts, depth, start, quote, skip = [], 0, 0, None, -1
    for m in special.finditer(text):
        i, c = m.start(), m.group()
        if i <= skip:
            continue
        if quote:
            if c == "\\":
                skip = i + 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(text[start:i].strip())
            start = i + len(separator)
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def closing(text, open_at):
    """The index of the bracket closing the one at open_at."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    opener, depth = text[open_at], 0
    for i in range(open_at, len(text)):
        if text[i] == opener:
            depth += 1
        elif text[i] == pairs[opener]:
            depth -= 1
            if depth == 0:
                return i
    raise ValueError("unbalanced " + opener)


def call_arguments(text, name):
    """The argument list of the call `name(...)` that the text is, or None."""
    text = text.strip()
    if not text.startswith(name + "(") or closing(text, len(name)) != len(text) - 1:
        return None
    return split_arguments(text[len(name) + 1:-1])


def offset(text):
    """(x, y) of an Offset(x, y) call (Dart, Kotlin)."""
    args = call_arguments(text, "Offset")
    return number(args[0]), number(args[1])


def named(parts):
    """Arguments written "label: value" or "label = value", by label (positional ones by index)."""
    out = {}
    for i, part in enumerate(parts):
        m = re.match(r"(\w+)\s*[:=]\s*(.*)$", part, re.S)
        if m and not part.startswith(("Offset", "Color", "CGPoint")):
            out[m.group(1)] = m.group(2).strip()
        else:
            out[i] = part
    return out


class Drawing:
    """The SVG being written: its view box, gradients and painted paths."""

    def __init__(self, x, y, width, height):
        self.box = (x, y, width, height)
        self.defs, self.body = [], []

    def gradient(self, kind, geometry, stops, matrix=None):
        """A user-space gradient; `stops` are (offset, "#rrggbb", alpha); `matrix` is (a b c d e f)."""
        gid = "g%d" % len(self.defs)
        attrs = " ".join("%s=\"%r\"" % (k, float(v)) for k, v in geometry.items())
        if matrix:
            attrs += ' gradientTransform="matrix(%s)"' % " ".join(repr(float(v)) for v in matrix)
        body = "".join('<stop offset="%r" stop-color=%s stop-opacity="%r"/>' % (float(o), quoteattr(h), float(a))
                       for o, h, a in stops)
        tag = "linearGradient" if kind == "linear" else "radialGradient"
        self.defs.append('<%s id="%s" gradientUnits="userSpaceOnUse" %s>%s</%s>' % (tag, gid, attrs, body, tag))
        return "url(#%s)" % gid

    def path(self, d, **attrs):
        """One painted path; attribute names with "_" for "-"."""
        text = " ".join("%s=%s" % (k.replace("_", "-"), quoteattr(str(v))) for k, v in attrs.items())
        self.body.append("<path d=%s %s/>" % (quoteattr(d), text))

    def svg(self):
        x, y, w, h = self.box
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="%r %r %r %r"><defs>%s'
                "</defs>%s</svg>" % (x, y, w, h, "".join(self.defs), "".join(self.body)))


def given_colours(text):
    """{name: "#rrggbb"} of a "name=#rrggbb,name=#rrggbb" option: colours handed to a view's
    or widget's colour parameters in place of their defaults."""
    return dict(part.split("=", 1) for part in text.split(",") if part)


def hex_colour(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def run(convert, options=()):
    """Reads the leading "--name value" options named in `options`, then converts each IN
    file into its OUT file with convert(text, options)."""
    args, given = sys.argv[1:], {}
    while args and args[0].startswith("--") and args[0][2:] in options:
        given[args[0][2:]] = args[1]
        args = args[2:]
    for source, target in zip(args[0::2], args[1::2]):
        with open(source, encoding="utf-8") as f:
            text = f.read()
        try:
            svg = convert(text, given)
        except Exception as error:  # name the file: one bad output should be easy to find
            raise SystemExit("%s: %s: %s" % (source, type(error).__name__, error))
        with open(target, "w", encoding="utf-8") as f:
            f.write(svg)
