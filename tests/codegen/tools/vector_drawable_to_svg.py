#!/usr/bin/env python3
"""Converts an Android vector drawable back into SVG (paths, fills, strokes, alphas, fill
types, groups with translations, inline aapt gradients, #AARRGGBB colours), so tests can render it beside its
source. Usage: vector_drawable_to_svg.py IN.xml OUT.svg [IN.xml OUT.svg ...]"""
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

A = "{http://schemas.android.com/apk/res/android}"
AAPT = "{http://schemas.android.com/aapt}"


def colour(value):
    """(#rrggbb, alpha) of a colour attribute."""
    if value is None or not value.startswith("#"):
        return "#000000", 1.0  # ?attr/ and @color/ resolve to a theme; black stands in
    if len(value) == 9:
        return "#" + value[3:], int(value[1:3], 16) / 255
    return value, 1.0


def convert(root):
    w, h = root.get(A + "viewportWidth"), root.get(A + "viewportHeight")
    defs, body, counter = [], [], [0]

    def gradient(path, role):
        for attr in path.findall(AAPT + "attr"):
            if attr.get("name") != "android:" + role:
                continue
            g = attr.find("gradient")
            counter[0] += 1
            gid = "g%d" % counter[0]
            stops = ""
            for item in g.findall("item"):
                hex_, alpha = colour(item.get(A + "color"))
                stops += '<stop offset=%s stop-color=%s stop-opacity="%r"/>' % (quoteattr(item.get(A + "offset")),
                                                                              quoteattr(hex_), alpha)
            if g.get(A + "type") == "radial":
                defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx=%s cy=%s r=%s>%s</radialGradient>'
                            % (gid, quoteattr(g.get(A + "centerX")), quoteattr(g.get(A + "centerY")),
                               quoteattr(g.get(A + "gradientRadius")), stops))
            else:
                defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1=%s y1=%s x2=%s y2=%s>%s</linearGradient>'
                            % (gid, quoteattr(g.get(A + "startX")), quoteattr(g.get(A + "startY")),
                               quoteattr(g.get(A + "endX")), quoteattr(g.get(A + "endY")), stops))
            return "url(#%s)" % gid
        return None

    def walk(node, out):
        for child in node:
            if child.tag == "group":
                inner = []
                walk(child, inner)
                out.append('<g transform="translate(%s %s)">%s</g>' % (child.get(A + "translateX", "0"),
                                                                     child.get(A + "translateY", "0"), "".join(inner)))
            elif child.tag == "path":
                paints = {}
                for role in ("fill", "stroke"):
                    value, alpha = gradient(child, role + "Color"), 1.0
                    if value is None:
                        value, alpha = colour(child.get(A + role + "Color")) if child.get(A + role + "Color") else ("none", 1.0)
                    paints[role] = value, alpha * float(child.get(A + role + "Alpha", "1"))
                attrs = {"d": child.get(A + "pathData"), "fill": paints["fill"][0], "stroke": paints["stroke"][0],
                         "fill-opacity": repr(paints["fill"][1]),
                         "stroke-opacity": repr(paints["stroke"][1]),
                         "fill-rule": "evenodd" if child.get(A + "fillType") == "evenOdd" else "nonzero",
                         "stroke-width": child.get(A + "strokeWidth", "0"),
                         "stroke-linecap": child.get(A + "strokeLineCap", "butt"),
                         "stroke-linejoin": child.get(A + "strokeLineJoin", "miter"),
                         "stroke-miterlimit": child.get(A + "strokeMiterLimit", "4")}
                out.append("<path %s/>" % " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs.items()))

    walk(root, body)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 %s %s"><defs>%s</defs>%s</svg>'
            % (w, h, "".join(defs), "".join(body)))


if __name__ == "__main__":
    args = sys.argv[1:]
    for source, target in zip(args[0::2], args[1::2]):
        with open(target, "w", encoding="utf-8") as f:
            f.write(convert(ET.parse(source).getroot()))
