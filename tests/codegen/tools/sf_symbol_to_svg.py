#!/usr/bin/env python3
"""Converts an SF Symbols custom-symbol template back into SVG: the paths of its Regular-M
weight with their fill rules, filled in one colour (the tint, black without one) as a symbol
is drawn. Usage:
sf_symbol_to_svg.py [--tint #rrggbb] IN.svg OUT.svg [IN.svg OUT.svg ...]"""
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # run from the source tree: no cache written beside it
from svg_writer import Drawing, run

SVG = "{http://www.w3.org/2000/svg}"


def convert(text, options):
    root = ET.fromstring(text)
    x, y, w, h = (float(v) for v in root.get("viewBox").split())
    drawing = Drawing(x, y, w, h)
    for group in root.iter(SVG + "g"):
        if group.get("id") == "Regular-M":
            for path in group.iter(SVG + "path"):
                drawing.path(path.get("d"), fill=options.get("tint", "#000000"),
                             fill_rule=path.get("fill-rule", "nonzero"))
    return drawing.svg()


if __name__ == "__main__":
    run(convert, ("tint",))
