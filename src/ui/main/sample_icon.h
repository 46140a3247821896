#pragma once
// The built-in sample document: a 96 × 96 landscape icon with a gradient sky, a sun, two
// hills and two clouds, offered to first-time users.
#include <QString>

namespace norv {

// The sample's SVG text (748 bytes, 14 lines, no final line feed).
inline QString sampleIconSVG()
{
    return QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\">\n"
    "  <defs>\n"
    "    <linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
    "      <stop offset=\"0\" stop-color=\"#7dd3fc\"/>\n"
    "      <stop offset=\"1\" stop-color=\"#0ea5e9\"/>\n"
    "    </linearGradient>\n"
    "  </defs>\n"
    "  <rect x=\"6\" y=\"6\" width=\"84\" height=\"84\" rx=\"20\" fill=\"url(#sky)\"/>\n"
    "  <circle cx=\"66\" cy=\"30\" r=\"10\" fill=\"#fde047\"/>\n"
    "  <path d=\"M6 66 L34 42 L52 58 L70 40 L90 60 L90 70 Q90 90 70 90 L26 90 Q6 90 6 70 Z\" fill=\"#16a34a\"/>\n"
    "  <path d=\"M6 72 L30 52 L48 66 L64 52 L90 74 L90 70 Q90 90 70 90 L26 90 Q6 90 6 70 Z\" fill=\"#15803d\" opacity=\"0.85\"/>\n"
    "  <circle cx=\"30\" cy=\"30\" r=\"6\" fill=\"#f8fafc\" opacity=\"0.9\"/>\n"
    "  <circle cx=\"42\" cy=\"26\" r=\"4\" fill=\"#f8fafc\" opacity=\"0.7\"/>\n"
    "</svg>");
}

} // namespace norv
