#!/usr/bin/env python3
"""Converts an Android vector drawable back into SVG (paths, fills, strokes, alphas, fill
types, groups with translations, inline aapt gradients, #AARRGGBB colours), so tests can
render it beside its source. Theme colours (?attr/colorControlNormal, what a tinted icon
takes) are drawn in the tint, black without one; @color/ references are read from a
colors.xml resource file. Usage: vector_drawable_to_svg.py [--tint #rrggbb]
[--colors colors.xml] IN.xml OUT.svg [IN.xml OUT.svg ...]"""
import functools
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # run from the source tree: no cache written beside it
from svg_writer import Drawing, run

A = "{http://schemas.android.com/apk/res/android}"
AAPT = "{http://schemas.android.com/aapt}"


@functools.lru_cache(maxsize=None)
def resources(path):
    return {c.get("name"): c.text for c in ET.parse(path).getroot().iter("color")}


def colour(value, options):
    """(#rrggbb, alpha) of a colour attribute."""
    if value.startswith("?attr/"):
        return options.get("tint", "#000000"), 1.0
    if value.startswith("@color/"):
        return colour(resources(options["colors"])[value[len("@color/"):]], options)
    if len(value) == 9:
        return "#" + value[3:].lower(), int(value[1:3], 16) / 255
    return value.lower(), 1.0


def convert(text, options):
    root = ET.fromstring(text)
    drawing = Drawing(0, 0, float(root.get(A + "viewportWidth")), float(root.get(A + "viewportHeight")))

    def gradient(path, role):
        for attr in path.findall(AAPT + "attr"):
            if attr.get("name") != "android:" + role:
                continue
            g = attr.find("gradient")
            stops = [(float(item.get(A + "offset")),) + colour(item.get(A + "color"), options)
                     for item in g.findall("item")]
            if g.get(A + "type") == "radial":
                return drawing.gradient("radial", {"cx": g.get(A + "centerX"), "cy": g.get(A + "centerY"),
                                                   "r": g.get(A + "gradientRadius")}, stops)
            return drawing.gradient("linear", {k: g.get(A + v) for k, v in
                                               (("x1", "startX"), ("y1", "startY"), ("x2", "endX"), ("y2", "endY"))},
                                    stops)
        return None

    def walk(node, dx, dy):
        for child in node:
            if child.tag == "group":
                walk(child, dx + float(child.get(A + "translateX", "0")), dy + float(child.get(A + "translateY", "0")))
            elif child.tag == "path":
                attrs = {}
                for role in ("fill", "stroke"):
                    value, alpha = gradient(child, role + "Color"), 1.0
                    if value is None:
                        written = child.get(A + role + "Color")
                        value, alpha = colour(written, options) if written else ("none", 1.0)
                    attrs[role] = value
                    attrs[role + "_opacity"] = alpha * float(child.get(A + role + "Alpha", "1"))
                attrs.update(fill_rule="evenodd" if child.get(A + "fillType") == "evenOdd" else "nonzero",
                             stroke_width=child.get(A + "strokeWidth", "0"),
                             stroke_linecap=child.get(A + "strokeLineCap", "butt"),
                             stroke_linejoin=child.get(A + "strokeLineJoin", "miter"),
                             stroke_miterlimit=child.get(A + "strokeMiterLimit", "4"),
                             transform="translate(%r %r)" % (dx, dy))
                drawing.path(child.get(A + "pathData"), **attrs)

    walk(root, 0.0, 0.0)
    return drawing.svg()


if __name__ == "__main__":
    run(convert, ("tint", "colors"))
