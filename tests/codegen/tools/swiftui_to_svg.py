#!/usr/bin/env python3
"""Converts a generated SwiftUI icon (a Canvas filling and stroking Path values) back into
SVG: the view box and its translation, every path, fills with their fill style, strokes with
their StrokeStyle (dashes and their phase included), colours (literals with opacities, the view's token
properties at their defaults, the tint, Color.primary as the host's colour), linear and
radial gradients, and gradients drawn in a copied context under a matrix (the path, or its
stroked outline, mapped by the printed matrix first, so it lands where the two printed
matrices together put it). Usage: swiftui_to_svg.py [--tint #rrggbb]
[--fields name=#rrggbb,...] IN.swift OUT.svg [IN.swift OUT.svg ...]; --fields hands the
view those colours in place of its defaults."""
import re
import sys

sys.dont_write_bytecode = True  # run from the source tree: no cache written beside it
from svg_writer import (NUMBER, Drawing, call_arguments, closing, given_colours, hex_colour, named, number, run,
                        split_arguments)

CAPS = {".butt": "butt", ".round": "round", ".square": "square"}
JOINS = {".miter": "miter", ".round": "round", ".bevel": "bevel"}


def colour(expr, properties):
    """(#rrggbb, alpha) of a SwiftUI colour expression."""
    expr = expr.strip()
    m = re.fullmatch(r"(.*)\.opacity\((%s)\)" % NUMBER, expr, re.S)
    if m:
        hex_, alpha = colour(m.group(1), properties)
        return hex_, alpha * float(m.group(2))
    args = call_arguments(expr, "Color")
    if args is not None:
        rgb = named(args)
        return hex_colour(*(number(rgb[k]) * 255 for k in ("red", "green", "blue"))), 1.0
    if expr in properties:
        return colour(properties[expr], properties)
    raise ValueError("unknown colour " + expr)


def point(text):
    args = named(call_arguments(text, "CGPoint"))
    return number(args["x"]), number(args["y"])


def affine(text):
    args = named(call_arguments(text, "CGAffineTransform"))
    return tuple(number(args[k]) for k in ("a", "b", "c", "d", "tx", "ty"))


def product(m, n):
    """m after n, both (a b c d e f)."""
    a, b, c, d, e, f = m
    p, q, r, s, t, u = n
    return (a * p + c * q, b * p + d * q, a * r + c * s, b * r + d * s, a * t + c * u + e, b * t + d * u + f)


def inverse(m):
    a, b, c, d, e, f = m
    det = a * d - b * c
    if det == 0:
        raise ValueError("singular matrix %r" % (m,))
    return (d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det)


def shading(expr, properties, drawing, matrix):
    """(SVG paint, alpha) of a Shading."""
    expr = expr.strip()
    args = call_arguments(expr, ".color")
    if args is not None:
        return colour(args[0], properties)
    for kind in ("linear", "radial"):
        args = call_arguments(expr, "." + kind + "Gradient")
        if args is not None:
            break
    else:
        raise ValueError("unknown shading " + expr)
    gradient = call_arguments(args[0], "Gradient")
    stops_text = named(gradient)["stops"]
    stops = []
    for stop in split_arguments(stops_text.strip()[1:-1]):
        fields = named(call_arguments(stop, "Gradient.Stop"))
        hex_, alpha = colour(fields["color"], properties)
        stops.append((number(fields["location"]), hex_, alpha))
    rest = named(args[1:])
    if kind == "linear":
        (x1, y1), (x2, y2) = point(rest["startPoint"]), point(rest["endPoint"])
        return drawing.gradient("linear", {"x1": x1, "y1": y1, "x2": x2, "y2": y2}, stops, matrix), 1.0
    if number(rest["startRadius"]) != 0:
        raise ValueError("start radius " + rest["startRadius"])
    (cx, cy), r = point(rest["center"]), number(rest["endRadius"])
    return drawing.gradient("radial", {"cx": cx, "cy": cy, "r": r}, stops, matrix), 1.0


def stroke_style(text):
    args = named(call_arguments(text, "StrokeStyle"))
    attrs = {"stroke_width": number(args["lineWidth"]), "stroke_linecap": CAPS[args["lineCap"]],
             "stroke_linejoin": JOINS[args["lineJoin"]], "stroke_miterlimit": number(args["miterLimit"])}
    if "dash" in args:
        attrs["stroke_dasharray"] = " ".join(repr(number(v)) for v in split_arguments(args["dash"].strip()[1:-1]))
    if "dashPhase" in args:
        attrs["stroke_dashoffset"] = number(args["dashPhase"])
    return attrs


def view_properties(text, options):
    """The view's colour properties at their initialiser defaults (the tint as given)."""
    m = re.search(r"\n    public init\((.*)\) \{", text)
    properties = {}
    for part in split_arguments(m.group(1)):
        name, _, rest = part.partition(": ")
        properties[name] = rest.partition(" = ")[2]
    host = "Color(red: %r, green: %r, blue: %r)" % tuple(int(options.get("tint", "#000000")[i:i + 2], 16) / 255
                                                           for i in (1, 3, 5))
    properties["Color.primary"] = host
    if "tint" in properties:
        properties["tint"] = host
    for name, hex_ in given_colours(options.get("fields", "")).items():
        if name not in properties:  # a colour this icon does not use
            continue
        properties[name] = "Color(red: %r, green: %r, blue: %r)" % tuple(int(hex_[i:i + 2], 16) / 255 for i in (1, 3, 5))
    return properties


def convert(text, options):
    properties = view_properties(text, options)
    w = number(re.search(r"let viewBoxW: CGFloat = (%s)" % NUMBER, text).group(1))
    h = number(re.search(r"let viewBoxH: CGFloat = (%s)" % NUMBER, text).group(1))
    tx = ty = 0.0
    t = re.search(r"context\.translateBy\(x: (%s), y: (%s)\)" % (NUMBER, NUMBER), text)
    if t:
        tx, ty = number(t.group(1)), number(t.group(2))
    drawing = Drawing(-tx, -ty, w, h)
    paths, matrix = {}, None
    for line in text[text.index("Canvas { context, size in"):].splitlines():
        line = line.strip()
        m = re.fullmatch(r"var (\w+) = Path\(\)", line)
        if m:
            paths[m.group(1)] = []
            continue
        m = re.fullmatch(r"(\w+)\.(move|addLine|addCurve|addQuadCurve|closeSubpath)\((.*)\)", line)
        if m and m.group(1) in paths:
            name, call, args = m.groups()
            a = named(split_arguments(args))
            if call == "closeSubpath":
                d = "Z"
            elif call == "move":
                d = "M%r %r" % point(a["to"])
            elif call == "addLine":
                d = "L%r %r" % point(a["to"])
            elif call == "addCurve":
                d = "C%r %r %r %r %r %r" % (point(a["control1"]) + point(a["control2"]) + point(a["to"]))
            else:
                d = "Q%r %r %r %r" % (point(a["control"]) + point(a["to"]))
            paths[name].append(d)
            continue
        if line == "do {":
            matrix = None
            continue
        if line == "}":
            matrix = None
            continue
        m = re.fullmatch(r"g\.concatenate\((.*)\)", line)
        if m:
            matrix = affine(m.group(1))
            continue
        m = re.fullmatch(r"(context|g)\.(fill|stroke)\((.*)\)", line)
        if not m:
            continue
        target, call, args = m.groups()
        args = split_arguments(args)
        rest = named(args[1:])
        attrs = {"fill": "none", "stroke": "none"}
        subject, role = args[0], call
        gradient_matrix = matrix if target == "g" else None
        if target == "g":
            # Drawn under the copied context's matrix T, the path (or its stroked outline)
            # mapped by the printed matrix U first: it lands at T·U, which is where the plain
            # path lies only as far as the printed U is T's inverse. The gradient stays under T.
            mapped = re.fullmatch(r"(\w+)(?:\.strokedPath\((.*)\))?\.applying\((.*)\)", subject)
            if not mapped or matrix is None:
                raise ValueError("unexpected drawing under a matrix: " + line)
            placed = product(matrix, affine(mapped.group(3)))
            attrs["transform"] = "matrix(%s)" % " ".join(repr(v) for v in placed)
            gradient_matrix = product(inverse(placed), matrix)
            subject = mapped.group(1)
            if mapped.group(2):
                role = "stroke"
                attrs.update(stroke_style(mapped.group(2)))
        paint, alpha = shading(rest["with"], properties, drawing, gradient_matrix)
        attrs[role] = paint
        attrs[role + "_opacity"] = alpha
        if role == "stroke" and call == "stroke":
            attrs.update(stroke_style(rest["style"]))
        if role == "fill":
            attrs["fill_rule"] = "evenodd" if "eoFill: true" in rest["style"] else "nonzero"
        drawing.path(" ".join(paths[subject]), **attrs)
    return drawing.svg()


if __name__ == "__main__":
    run(convert, ("tint", "fields"))
