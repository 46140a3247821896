// The page numbers the document's elements exactly as the source tree does: every start
// tag of a name, in document order, counted per exact name. Checked on the real icons.
#include "canvas_test_support.h"
#include "test_data.h"

#include "document/svg_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace norv;
using namespace norv::test;

namespace {

// Occurrences start at 1 and are counted per exact name. In <g><g/></g><g/> the inner group is g 2
// and the last one g 3, because start tags are counted and not nesting levels.
struct Address {
    std::string name;
    int occurrence;
    std::map<std::string, std::string> attrs; // names lower-cased
};

// Changes ASCII letters only, without a locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched. The probe lower-cases its attribute names too, which makes the two maps
// comparable.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Every element with its tag-and-occurrence address, in document order.
std::vector<Address> addresses(const SVGDocument& doc)
{
    std::vector<Address> out;
    std::map<std::string, int> seen;
    doc.root->walkElements([&](SVGElement& el) {
        // A name seen for the first time starts at 0 in the map and is raised before use, which
        // gives the first element occurrence 1.
        Address a{el.name, ++seen[el.name], {}};
        for (const SVGAttribute& attr : el.attributes)
            if (!(attr.name == "class" && attr.value.empty())) // the probe cannot tell "" from none
                a.attrs[lower(attr.name)] = attr.value;
        out.push_back(std::move(a));
    });
    return out;
}

// Outlines each address through the page's own selectOccurrence and reports what it
// outlined: [{tag, attrs}] or null where nothing was found.
const char* kProbe = R"JS((function (list) {
  var out = [];
  for (var i = 0; i < list.length; i++) {
    var found = window.selectOccurrence(list[i][0], list[i][1]);
    var el = document.querySelector('.norv-highlight');
    if (!found || !el) { out.push(null); continue; }
    var attrs = {};
    for (var k = 0; k < el.attributes.length; k++) {
      var a = el.attributes[k], v = a.value;
      if (a.name === 'class') {
        v = v.split(/\s+/).filter(function (t) { return t && t !== 'norv-highlight'; }).join(' ');
        if (!v) continue;
      }
      attrs[a.name.toLowerCase()] = v;
    }
    var tag = el.namespaceURI === 'http://www.w3.org/1999/xhtml' ? el.localName : el.tagName;
    out.push({ tag: tag, attrs: attrs });
  }
  window.selectOccurrence('', 0);
  return JSON.stringify(out);
}))JS";

} // namespace

TEST(PageNumbering, MatchesTheSourceTreeOnEverySharedIcon)
{
    const auto icons = sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    SVGCanvas canvas;
    int checkedIcons = 0;
    int nestedGroupIcons = 0;
    for (const auto& path : icons) {
        const std::string text = readFile(path);
        SVGDocument doc;
        try {
            doc = SVGParser().parse(text);
        } catch (const SVGParseError&) {
            // An icon the source parser rejects has no tree to compare with and is left out. The
            // count after the loop makes sure that not every icon went this way.
            continue;
        }
        const std::vector<Address> expected = addresses(doc);
        bool nested = false;
        // Looks for a group directly inside another group, the case where counting by document
        // order and counting by level give different numbers.
        doc.root->walkElements([&](SVGElement& el) {
            if (el.name == "g")
                for (const auto& child : el.childElements())
                    nested = nested || child->name == "g";
        });
        nestedGroupIcons += nested ? 1 : 0;

        // The page gets the same text the parser read, and one canvas serves all icons in turn.
        await(canvas.load(QString::fromStdString(text)));
        QJsonArray list;
        for (const Address& a : expected)
            list.append(QJsonArray{QString::fromStdString(a.name), a.occurrence});
        const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
        // The probe is a function expression in parentheses, so appending the list in parentheses
        // calls it. The JSON text serves directly as a JavaScript array literal.
        const QVariant result = pageEval(canvas, QString::fromLatin1(kProbe) + "(" + json + ")");
        const QJsonArray got = QJsonDocument::fromJson(result.toString().toUtf8()).array();
        // A script that failed or returned something other than JSON ends up as an empty array and
        // stops here, before got is indexed.
        ASSERT_EQ(got.size(), static_cast<qsizetype>(expected.size())) << path;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Address& a = expected[i];
            const QJsonValue g = got[static_cast<qsizetype>(i)];
            ASSERT_TRUE(g.isObject()) << path << ": " << a.name << "#" << a.occurrence << " not found";
            EXPECT_EQ(g["tag"].toString().toStdString(), a.name) << path << ": " << a.name << "#" << a.occurrence;
            std::map<std::string, std::string> attrs;
            const QJsonObject ga = g["attrs"].toObject();
            for (auto it = ga.begin(); it != ga.end(); ++it)
                attrs[it.key().toStdString()] = it.value().toString().toStdString();
            // Comparing whole maps catches extra and missing attributes as well as changed values,
            // which tells apart elements of the same name.
            EXPECT_EQ(attrs, a.attrs) << path << ": " << a.name << "#" << a.occurrence;
        }
        ++checkedIcons;
        // Stops after the first icon with a mismatch, whose messages are enough to work from. The
        // icon is already counted, so the check on checkedIcons does not fail on top.
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(checkedIcons, 0);
    EXPECT_GT(nestedGroupIcons, 0) << "the icons include nested groups";
    std::cout << "[numbering] " << checkedIcons << " icons, " << nestedGroupIcons << " with nested groups\n";
}
