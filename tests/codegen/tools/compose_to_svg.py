#!/usr/bin/env python3
"""Converts a generated Jetpack Compose icon file (an ImageVector.Builder with path blocks)
back into SVG: fills, strokes, alphas, fill types, caps, joins, miters, the group's
translation, path commands spread over builder functions, and linear and radial gradient
brushes with their stops, also as shaders under a local matrix. Colours from the Tokens
object are drawn as given; Color.Black, the colour an Icon's tint replaces, is drawn in the
tint when one is given. Usage: compose_to_svg.py [--tokens Tokens.kt] [--tint #rrggbb]
IN.kt OUT.svg [IN.kt OUT.svg ...]"""
import functools
import re
import sys

sys.dont_write_bytecode = True  # run from the source tree: no cache written beside it
from svg_writer import Drawing, NUMBER, call_arguments, closing, named, number, offset, run, split_arguments

NAMED = {"Color.Black": ("#000000", 1.0), "Color.White": ("#ffffff", 1.0),
         "Color.Transparent": ("#000000", 0.0), "Color.Unspecified": ("#000000", 0.0)}
COMMANDS = {"moveTo": "M", "lineTo": "L", "curveTo": "C", "quadTo": "Q", "close": "Z"}


def colour(expr, env):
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
    if expr == "Color.Black" and "tint" in env:
        return env["tint"], alpha_factor
    if expr in NAMED:
        hex_, alpha = NAMED[expr]
        return hex_, alpha * alpha_factor
    if expr.startswith("Tokens."):
        hex_, alpha = colour(env["tokens"][expr[len("Tokens."):]], env)
        return hex_, alpha * alpha_factor
    raise ValueError("unknown colour " + expr)


def listed(text):
    args = call_arguments(text, "listOf")
    if args is None:
        raise ValueError("not a list: " + text)
    return args


def brush(expr, env, drawing):
    """(SVG paint, alpha) of a Compose brush, adding any gradient to the drawing."""
    args = call_arguments(expr, "SolidColor")
    if args is not None:
        return colour(args[0], env)
    args = call_arguments(expr, "transformedGradient")
    if args is not None:
        matrix = tuple(number(v) for v in args[1:])
        for kind in ("Linear", "Radial"):
            shader = call_arguments(args[0], kind + "GradientShader")
            if shader is not None:
                break
        else:
            raise ValueError("unknown shader " + args[0])
        fields = named(shader)
        colours = [colour(c, env) for c in listed(fields["colors"])]
        offsets = [number(o) for o in listed(fields["colorStops"])]
        if len(colours) != len(offsets):
            raise ValueError("%d colours for %d stops" % (len(colours), len(offsets)))
        stops = [(o, h, a) for o, (h, a) in zip(offsets, colours)]
        if kind == "Linear":
            (x1, y1), (x2, y2) = offset(fields["from"]), offset(fields["to"])
            return drawing.gradient("linear", {"x1": x1, "y1": y1, "x2": x2, "y2": y2}, stops, matrix), 1.0
        (cx, cy), r = offset(fields["center"]), number(fields["radius"])
        return drawing.gradient("radial", {"cx": cx, "cy": cy, "r": r}, stops, matrix), 1.0
    m = re.fullmatch(r"Brush\.(linear|radial)Gradient\((.*)\)", expr, re.S)
    if not m:
        raise ValueError("unknown brush " + expr)
    fields = named(split_arguments(m.group(2)))
    stops_text = fields["colorStops"]
    if not stops_text.startswith("*arrayOf("):
        raise ValueError("stops are not spread: " + stops_text)
    stops = []
    for stop in split_arguments(stops_text[len("*arrayOf("):-1]):
        at, _, col = stop.partition(" to ")
        stops.append((number(at),) + colour(col, env))
    if m.group(1) == "linear":
        (x1, y1), (x2, y2) = offset(fields["start"]), offset(fields["end"])
        return drawing.gradient("linear", {"x1": x1, "y1": y1, "x2": x2, "y2": y2}, stops), 1.0
    (cx, cy), r = offset(fields["center"]), number(fields["radius"])
    return drawing.gradient("radial", {"cx": cx, "cy": cy, "r": r}, stops), 1.0


def commands(block, functions):
    """SVG path data of a path block's calls, builder functions expanded."""
    d = []
    for name, values in re.findall(r"(\w+)\(([^)]*)\)", block):
        if name in functions:
            d.extend(commands(functions[name], functions))
        else:
            d.append(COMMANDS[name] + " ".join(repr(number(v)) for v in split_arguments(values)))
    return d


def convert(text, options):
    env = dict(options)
    width = number(re.search(r"viewportWidth = (%sf)" % NUMBER, text).group(1))
    height = number(re.search(r"viewportHeight = (%sf)" % NUMBER, text).group(1))
    tx = ty = 0.0
    g = re.search(r"group\(translationX = (%sf), translationY = (%sf)\)" % (NUMBER, NUMBER), text)
    if g:
        tx, ty = number(g.group(1)), number(g.group(2))
    functions = dict(re.findall(r"\nprivate fun PathBuilder\.(\w+)\(\) \{\n(.*?)\n\}", text, re.S))
    drawing = Drawing(-tx, -ty, width, height)
    at = 0
    while True:
        at = text.find("    path(", at)
        if at < 0:
            break
        open_at = at + len("    path")
        end = closing(text, open_at)
        args = named(split_arguments(text[open_at + 1:end]))
        block_end = text.index("\n    }", end)
        d = commands(text[end + 1:block_end], functions)
        at = block_end
        attrs = {"fill": "none", "stroke": "none"}
        fill_alpha, stroke_alpha = number(args.get("fillAlpha", "1")), number(args.get("strokeAlpha", "1"))
        if "fill" in args:
            attrs["fill"], alpha = brush(args["fill"], env, drawing)
            fill_alpha *= alpha
        if "stroke" in args:
            attrs["stroke"], alpha = brush(args["stroke"], env, drawing)
            stroke_alpha *= alpha
        attrs["fill_opacity"] = fill_alpha
        attrs["stroke_opacity"] = stroke_alpha
        attrs["fill_rule"] = "evenodd" if args.get("pathFillType") == "PathFillType.EvenOdd" else "nonzero"
        attrs["stroke_width"] = number(args.get("strokeLineWidth", "0"))
        attrs["stroke_linecap"] = args.get("strokeLineCap", "StrokeCap.Butt").split(".")[1].lower()
        attrs["stroke_linejoin"] = args.get("strokeLineJoin", "StrokeJoin.Miter").split(".")[1].lower()
        attrs["stroke_miterlimit"] = number(args.get("strokeLineMiter", "4"))
        drawing.path(" ".join(d), **attrs)
    return drawing.svg()


@functools.lru_cache(maxsize=None)
def read_tokens(path):
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r"val (\w+): Color = (.+)", f.read()))


if __name__ == "__main__":
    run(lambda text, options: convert(text, dict(options, tokens=read_tokens(options["tokens"]))
                                      if "tokens" in options else options), ("tokens", "tint"))
