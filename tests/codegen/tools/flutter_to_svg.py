#!/usr/bin/env python3
"""Converts a generated Flutter icon (a CustomPainter replaying Path objects) back into SVG:
the canvas scale and translation, every path with its fill type, and every drawPath with
its Paint: colours (literals, Color.fromARGB, withOpacity, the widget's token fields at
their defaults, the tint), linear and radial shaders with their matrix and focal point,
stroke width, caps, joins and miter limit. Usage: flutter_to_svg.py [--tint #rrggbb]
[--fields name=#rrggbb,...] IN.dart OUT.svg [IN.dart OUT.svg ...]; --fields hands the
widget those colours in place of its defaults."""
import re
import sys

sys.dont_write_bytecode = True  # run from the source tree: no cache written beside it
from svg_writer import (Drawing, NUMBER, call_arguments, closing, given_colours, hex_colour, number, offset, run,
                        split_arguments)

COMMANDS = {"moveTo": ("M", 2), "lineTo": ("L", 2), "cubicTo": ("C", 6), "quadraticBezierTo": ("Q", 4)}


def colour(expr, fields):
    """(#rrggbb, alpha) of a Dart colour expression."""
    expr = expr.strip()
    m = re.fullmatch(r"(.*)\.withOpacity\((%s)\)" % NUMBER, expr, re.S)
    if m:
        hex_, alpha = colour(m.group(1), fields)
        return hex_, alpha * float(m.group(2))
    m = re.fullmatch(r"(?:const )?Color\(0x([0-9A-Fa-f]{8})\)", expr)
    if m:
        return "#" + m.group(1)[2:].lower(), int(m.group(1)[:2], 16) / 255
    args = call_arguments(expr, "Color.fromARGB")
    if args:
        a, r, g, b = (float(v) for v in args)
        return hex_colour(r, g, b), a / 255
    if re.fullmatch(r"\w+", expr) and expr in fields:
        return colour(fields[expr], fields)
    raise ValueError("unknown colour " + expr)


def matrix4(text):
    """(a b c d e f) of a Float64List of a 2-D affine map in column-major 4 x 4 form."""
    args = call_arguments(text, "Float64List.fromList")
    values = [number(v) for v in split_arguments(args[0].strip()[1:-1])]
    if len(values) != 16:
        raise ValueError("matrix4 of %d values" % len(values))
    if values[2:4] + values[6:12] + values[14:15] != [0, 0, 0, 0, 0, 0, 1, 0, 0] or values[15] != 1:
        raise ValueError("matrix4 is not a 2-D affine map")
    return values[0], values[1], values[4], values[5], values[12], values[13]


def shader(expr, fields, drawing):
    for kind in ("linear", "radial"):
        args = call_arguments(expr, "ui.Gradient." + kind)
        if args is not None:
            break
    else:
        raise ValueError("unknown shader " + expr)
    # Both take two geometry arguments before the colour and offset lists.
    colours = [colour(c, fields) for c in split_arguments(args[2].strip()[1:-1])]
    offsets = [number(o) for o in split_arguments(args[3].strip()[1:-1])]
    if len(colours) != len(offsets):
        raise ValueError("%d colours for %d stops" % (len(colours), len(offsets)))
    stops = [(o, h, a) for o, (h, a) in zip(offsets, colours)]
    rest = args[4:]
    if rest and rest[0] != "ui.TileMode.clamp":
        raise ValueError("tile mode " + rest[0])
    matrix = matrix4(rest[1]) if len(rest) > 1 and rest[1] != "null" else None
    if kind == "linear":
        (x1, y1), (x2, y2) = offset(args[0]), offset(args[1])
        return drawing.gradient("linear", {"x1": x1, "y1": y1, "x2": x2, "y2": y2}, stops, matrix)
    (cx, cy), r = offset(args[0]), number(args[1])
    geometry = {"cx": cx, "cy": cy, "r": r}
    if len(rest) > 2:
        geometry["fx"], geometry["fy"] = offset(rest[2])
    return drawing.gradient("radial", geometry, stops, matrix)


def paint(expr, fields, drawing):
    """SVG attributes of a Paint cascade."""
    parts = split_arguments(expr, "..")
    if parts[0] != "Paint()":
        raise ValueError("not a Paint: " + expr)
    settings = dict(p.split(" = ", 1) for p in parts[1:])
    attrs = {"fill": "none", "stroke": "none"}
    role = "stroke" if settings.get("style") == "PaintingStyle.stroke" else "fill"
    if "shader" in settings:
        attrs[role] = shader(settings["shader"], fields, drawing)
    else:
        attrs[role], alpha = colour(settings["color"], fields)
        attrs[role + "_opacity"] = alpha
    if role == "stroke":
        attrs["stroke_width"] = number(settings.get("strokeWidth", "0"))
        attrs["stroke_linecap"] = settings.get("strokeCap", "StrokeCap.butt").split(".")[1]
        attrs["stroke_linejoin"] = settings.get("strokeJoin", "StrokeJoin.miter").split(".")[1]
        attrs["stroke_miterlimit"] = number(settings.get("strokeMiterLimit", "4"))
    return attrs


def widget_fields(text, options):
    """The widget's colour fields at their constructor defaults (the tint as given)."""
    m = re.search(r"\n  const \w+\(\{super\.key, (.*)\}\);", text)
    fields = {}
    for part in split_arguments(m.group(1)):
        name, _, value = part.partition(" = ")
        fields[name[len("this."):]] = value
    if "tint" in options:
        fields["tint"] = "const Color(0xFF%s)" % options["tint"].lstrip("#").upper()
    for name, hex_ in given_colours(options.get("fields", "")).items():
        if name not in fields:  # a colour this icon does not use
            continue
        fields[name] = "const Color(0xFF%s)" % hex_.lstrip("#").upper()
    return fields


def convert(text, options):
    fields = widget_fields(text, options)
    sw, sh = (number(v) for v in re.search(r"canvas\.scale\(size\.width / (%s), size\.height / (%s)\);"
                                          % (NUMBER, NUMBER), text).groups())
    tx = ty = 0.0
    t = re.search(r"canvas\.translate\((%s), (%s)\);" % (NUMBER, NUMBER), text)
    if t:
        tx, ty = number(t.group(1)), number(t.group(2))
    drawing = Drawing(-tx, -ty, sw, sh)
    paths, even_odd = {}, set()
    body = text[text.index("void paint(Canvas canvas, Size size) {"):]
    for line in body.splitlines():
        line = line.strip()
        m = re.fullmatch(r"final (\w+) = Path\(\);", line)
        if m:
            paths[m.group(1)] = []
            continue
        m = re.fullmatch(r"(\w+)\.fillType = PathFillType\.evenOdd;", line)
        if m:
            even_odd.add(m.group(1))
            continue
        m = re.fullmatch(r"(\w+)\.(\w+)\((.*)\);", line)
        if m and m.group(1) in paths:
            name, call, args = m.groups()
            if call == "close":
                paths[name].append("Z")
                continue
            letter, count = COMMANDS[call]
            values = [number(v) for v in split_arguments(args)]
            if len(values) != count:
                raise ValueError(line)
            paths[name].append(letter + " ".join(repr(v) for v in values))
            continue
        if line.startswith("canvas.drawPath("):
            args = split_arguments(line[len("canvas.drawPath("):closing(line, len("canvas.drawPath"))])
            drawing.path(" ".join(paths[args[0]]), fill_rule="evenodd" if args[0] in even_odd else "nonzero",
                         **paint(args[1], fields, drawing))
    return drawing.svg()


if __name__ == "__main__":
    run(convert, ("tint", "fields"))
