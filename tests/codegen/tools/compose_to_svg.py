#!/usr/bin/env python3
"""Converts a generated Jetpack Compose icon file (an ImageVector.Builder with path blocks)
back into SVG: fills, strokes, alphas, fill types, caps, joins, miters, the group's
translation and linear and radial gradient brushes with their stops, so tests can render it
beside its source. Colours from the Tokens object, and Color.Black (the tinted colour),
are drawn as given. Usage: compose_to_svg.py [--tokens Tokens.kt] IN.kt OUT.svg [IN.kt OUT.svg ...]"""
import re
import sys
from xml.sax.saxutils import quoteattr

NUMBER = r"-?[0-9.]+(?:[eE][-+]?[0-9]+)?"
NAMED = {"Color.Black": ("#000000", 1.0), "Color.White": ("#ffffff", 1.0),
         "Color.Transparent": ("#000000", 0.0), "Color.Unspecified": ("#000000", 0.0)}


def number(text):
    return float(text.rstrip("f"))


def split_arguments(text):
    """The top-level comma-separated parts of an argument list."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def closing(text, open_at):
    """The index of the parenthesis closing the one at open_at."""
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    raise ValueError("unbalanced parentheses")


def colour(expr, tokens):
    """(#rrggbb, alpha) of a Compose colour expression."""
    expr = expr.strip()
    alpha_factor = 1.0
    m = re.fullmatch(r"(.*)\.copy\(alpha = (%s)f?\)" % NUMBER, expr)
    if m:
        expr, alpha_factor = m.group(1), float(m.group(2))
    m = re.fullmatch(r"Color\(0x([0-9A-Fa-f]{8})\)", expr)
    if m:
        digits = m.group(1)
        return "#" + digits[2:].lower(), int(digits[:2], 16) / 255 * alpha_factor
    if expr in NAMED:
        hex_, alpha = NAMED[expr]
        return hex_, alpha * alpha_factor
    if expr.startswith("Tokens."):
        hex_, alpha = colour(tokens[expr[len("Tokens."):]], tokens)
        return hex_, alpha * alpha_factor
    raise ValueError("unknown colour " + expr)


def named_arguments(text):
    out = {}
    for part in split_arguments(text):
        key, _, value = part.partition("=")
        out[key.strip()] = value.strip()
    return out


def offset(text):
    m = re.fullmatch(r"Offset\((%s)f?, (%s)f?\)" % (NUMBER, NUMBER), text)
    return float(m.group(1)), float(m.group(2))


def brush(expr, tokens, defs):
    """An SVG paint for a Compose brush, adding any gradient to defs."""
    m = re.fullmatch(r"SolidColor\((.*)\)", expr)
    if m:
        hex_, alpha = colour(m.group(1), tokens)
        return hex_, alpha
    m = re.fullmatch(r"Brush\.(linear|radial)Gradient\((.*)\)", expr, re.S)
    if not m:
        raise ValueError("unknown brush " + expr)
    args = named_arguments(m.group(2))
    stops_text = args["colorStops"]
    if not stops_text.startswith("*arrayOf("):
        raise ValueError("stops are not spread: " + stops_text)
    stops = ""
    for stop in split_arguments(stops_text[len("*arrayOf("):-1]):
        at, _, col = stop.partition(" to ")
        hex_, alpha = colour(col, tokens)
        stops += "<stop offset=%s stop-color=%s stop-opacity=%s/>" % (
            quoteattr(str(number(at))), quoteattr(hex_), quoteattr(str(alpha)))
    gid = "g%d" % len(defs)
    if m.group(1) == "linear":
        (x1, y1), (x2, y2) = offset(args["start"]), offset(args["end"])
        defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%r" y1="%r" x2="%r" y2="%r">%s'
                    "</linearGradient>" % (gid, x1, y1, x2, y2, stops))
    else:
        (cx, cy), r = offset(args["center"]), number(args["radius"])
        defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%r" cy="%r" r="%r">%s'
                    "</radialGradient>" % (gid, cx, cy, r, stops))
    return "url(#%s)" % gid, 1.0


COMMANDS = {"moveTo": "M", "lineTo": "L", "curveTo": "C", "quadTo": "Q", "close": "Z"}


def convert(text, tokens):
    width = number(re.search(r"viewportWidth = (%sf)" % NUMBER, text).group(1))
    height = number(re.search(r"viewportHeight = (%sf)" % NUMBER, text).group(1))
    tx = ty = 0.0
    g = re.search(r"group\(translationX = (%sf), translationY = (%sf)\)" % (NUMBER, NUMBER), text)
    if g:
        tx, ty = number(g.group(1)), number(g.group(2))
    defs, body = [], []
    at = 0
    while True:
        at = text.find("    path(", at)
        if at < 0:
            break
        open_at = at + len("    path")
        end = closing(text, open_at)
        args = named_arguments(text[open_at + 1:end])
        block_end = text.index("\n    }", end)
        d = []
        for name, values in re.findall(r"(\w+)\(([^)]*)\)", text[end + 1:block_end]):
            d.append(COMMANDS[name] + " ".join(str(number(v)) for v in split_arguments(values)))
        at = block_end
        attrs = {"d": " ".join(d), "fill": "none", "stroke": "none"}
        fill_alpha, stroke_alpha = number(args.get("fillAlpha", "1")), number(args.get("strokeAlpha", "1"))
        if "fill" in args:
            attrs["fill"], alpha = brush(args["fill"], tokens, defs)
            fill_alpha *= alpha
        if "stroke" in args:
            attrs["stroke"], alpha = brush(args["stroke"], tokens, defs)
            stroke_alpha *= alpha
        attrs["fill-opacity"] = str(fill_alpha)
        attrs["stroke-opacity"] = str(stroke_alpha)
        attrs["fill-rule"] = "evenodd" if args.get("pathFillType") == "PathFillType.EvenOdd" else "nonzero"
        attrs["stroke-width"] = str(number(args.get("strokeLineWidth", "0")))
        attrs["stroke-linecap"] = args.get("strokeLineCap", "StrokeCap.Butt").split(".")[1].lower()
        attrs["stroke-linejoin"] = args.get("strokeLineJoin", "StrokeJoin.Miter").split(".")[1].lower()
        attrs["stroke-miterlimit"] = str(number(args.get("strokeLineMiter", "4")))
        body.append("<path %s/>" % " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs.items()))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 %r %r"><defs>%s</defs>'
            '<g transform="translate(%r %r)">%s</g></svg>' % (width, height, "".join(defs), tx, ty, "".join(body)))


def read_tokens(path):
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r"val (\w+): Color = (.+)", f.read()))


if __name__ == "__main__":
    args = sys.argv[1:]
    tokens = {}
    if args[:1] == ["--tokens"]:
        tokens, args = read_tokens(args[1]), args[2:]
    for source, target in zip(args[0::2], args[1::2]):
        with open(source, encoding="utf-8") as f:
            svg = convert(f.read(), tokens)
        with open(target, "w", encoding="utf-8") as f:
            f.write(svg)
