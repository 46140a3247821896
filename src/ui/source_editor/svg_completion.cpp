/*
 * Picks completion names by scanning the raw text back from an offset for the last bracket and for
 * an open quote, where the offset should be the word start that partialWordStart finds.
 */
#include "ui/source_editor/svg_completion.h"

#include "document/svg_schema.h"

namespace norv {

namespace {

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == ':'
           || u == '_';
}

QStringList toList(const std::vector<std::string>& names)
{
    QStringList list;
    list.reserve(qsizetype(names.size()));
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list;
}

} // namespace

QStringList completionsAt(QStringView text, qsizetype location, const QStringList& proposed)
{
    location = qBound<qsizetype>(0, location, text.size());
    const QStringView before = text.first(location);
    const qsizetype open = before.lastIndexOf(u'<');
    const qsizetype close = before.lastIndexOf(u'>');
    if (open < 0 || close > open)
        return toList(SVGSchema::elements());

    // An odd number of quotes since the tag opened is taken to mean that the offset lies inside an
    // attribute value.
    qsizetype quotes = 0;
    for (qsizetype i = open + 1; i < location; ++i) {
        if (text[i] == u'"' || text[i] == u'\'')
            ++quotes;
    }
    if (quotes % 2 == 1)
        return proposed;

    qsizetype nameStart = open + 1;
    if (nameStart < text.size() && text[nameStart] == u'/')
        ++nameStart;
    qsizetype nameEnd = nameStart;
    while (nameEnd < text.size() && isNameChar(text[nameEnd]))
        ++nameEnd;
    // For a rect tag opening at offset 0, nameEnd is 5. Location 6, past the space, gives the
    // attributes of rect; location 1 is where the name itself starts, so it gives the elements.
    if (nameEnd < location)
        return toList(SVGSchema::attrs(text.sliced(nameStart, nameEnd - nameStart).toString().toStdString()));
    return toList(SVGSchema::elements());
}

qsizetype partialWordStart(QStringView text, qsizetype caret)
{
    caret = qBound<qsizetype>(0, caret, text.size());
    qsizetype start = caret;
    while (start > 0 && isNameChar(text[start - 1]))
        --start;
    return start;
}

} // namespace norv
