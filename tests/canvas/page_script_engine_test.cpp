// The page script's functions, run in the real engine through the bridge (and, for the
// helpers the bridge never calls directly, through probes in the page's isolated world).
#include "canvas_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace norv;
using namespace norv::test;

namespace {

// Runs the page's script functions in the real engine and checks both what the bridge call returns
// and what it leaves in the page. The test framework builds a new fixture for each test, so no
// page state passes from one test to the next. Inside a test the canvas is kept, so steps build on
// each other until the next load. A test loads a document first, then changes it through the
// canvas, then reads the page back with js or attr.
class PageScript : public ::testing::Test {
protected:
    SVGCanvas canvas;

    // Waits until the load has finished, so the script or canvas call that follows meets the new
    // document.
    void load(const QString& svg) { await(canvas.load(svg)); }
    // Lists are joined or turned into JSON inside the page by the callers, so that one text
    // comparison covers both content and order.
    QVariant js(const QString& script) { return pageEval(canvas, script); }
    // An attribute of the addressed element, null when missing.
    QVariant attr(const QString& selector, const QString& name)
    {
        // The selector is looked up below #wrap, which keeps the page's own elements out. A
        // missing attribute comes back as null, an invalid QVariant, while a missing element gives
        // the text NO ELEMENT. So a check that an attribute is gone cannot pass because of a
        // mistyped selector. Both arguments land between single quotes and must not contain one.
        return js(QStringLiteral("(function(){var e=document.querySelector('#wrap %1');"
                                 "return e ? e.getAttribute('%2') : 'NO ELEMENT';})()")
                      .arg(selector, name));
    }
};

// The counts in the tests below rest on this drawing: red is used by s1, r1, r2, c1 and p1, blue
// by s2 and r3. Another element in either colour changes them. The p1 line needs the x delimiter
// because its url(#g) is followed by a quote, which would end a plain raw string.
const QString kPaintDoc = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
    R"(<defs><linearGradient id="g"><stop id="s1" offset="0" stop-color="#FF0000"/><stop id="s2" offset="1" style="stop-color:#00f"/></linearGradient></defs>)"
    R"(<rect id="r1" width="10" height="10" fill="#f00"/>)"
    R"(<rect id="r2" x="20" width="10" height="10" style="fill: #F00"/>)"
    R"(<circle id="c1" cx="50" cy="50" r="5" fill="none" stroke="#ff0000"/>)"
    R"x(<path id="p1" d="M0 0h5v5z" fill="url(#g)" style="stroke:red"/>)x"
    R"(<rect id="r3" y="40" width="10" height="10" fill="#0000ff" style="display:inline"/>)"
    R"(</svg>)");

} // namespace

TEST_F(PageScript, CanonicalColourRule)
{
    // The document does not matter here, but the functions under test live in a loaded page.
    load(QStringLiteral("<svg/>"));
    // Three digits are doubled, so ' #ABC ' is trimmed and becomes #aabbcc, and eight digits lose
    // the last two. Four or seven digits, keywords and url() give null. The wrapper function
    // passes on the value alone, without the index and array that map adds. JSON writes undefined
    // inside an array as null, so this list does not tell the two apart.
    const QVariant out = js(QStringLiteral(
        "JSON.stringify([' #ABC ', '#aabbccdd', 'red', '#abcd', 'url(#g)', 'none', 'currentColor', '', null, "
        "undefined, '#ABCDEF', '#12345g', 'transparent', '#aabbccd'].map(function(v){return window.__norvCanon(v);}))"));
    EXPECT_EQ(out.toString(),
              R"(["#aabbcc","#aabbcc",null,null,null,null,null,null,null,null,"#abcdef",null,null,null])");
}

TEST_F(PageScript, StyleColourReadsTheFirstDeclaration)
{
    load(QStringLiteral("<svg/>"));
    struct Case {
        const char* style;
        const char* prop;
        const char* expected; // JSON
    };
    // The first declaration with a value wins, unlike CSS, where the later one would:
    // fill:#123;fill:#456 gives #112233. An empty one is passed over, so fill:;fill:#111 gives
    // #111111. The property name must match whole, in either letter case, so fill-opacity is not
    // taken for fill.
    const Case cases[] = {
        {"fill: #F00", "fill", "\"#ff0000\""},
        {"stroke:blue; FILL : #0f0 ;x:y", "fill", "\"#00ff00\""},
        {"fill-opacity:1;fill:#00f", "fill", "\"#0000ff\""},
        {"fill:;fill:#111", "fill", "\"#111111\""},
        {"fill:#123;fill:#456", "fill", "\"#112233\""},
        {"fill:red", "fill", "null"},
        {"stroke:#abc", "fill", "null"},
        {"", "fill", "null"},
        {"stop-color : #ABCDEF", "stop-color", "\"#abcdef\""},
    };
    for (const Case& c : cases) {
        // The result is compared as JSON, so a string carries its quotes and differs from a real
        // null. Here undefined would not pass for null, because JSON.stringify gives no text for
        // it on its own.
        const QVariant out =
            js(QStringLiteral("JSON.stringify(window.__norvStyleCanon('%1','%2'))").arg(c.style, c.prop));
        EXPECT_EQ(out.toString().toStdString(), c.expected) << c.style;
    }
}

TEST_F(PageScript, HighlightByColourCountsAttributeAndStyleUses)
{
    load(kPaintDoc);
    // r1 (fill), r2 (style fill), c1 (stroke), p1 (style stroke: red), s1 (stop-color): every
    // spelling of the colour matches.
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#FF0000"))), 5);
    // querySelectorAll answers in document order, which puts the gradient stop s1 before the
    // shapes. Its list has no map of its own, so the array's is borrowed.
    EXPECT_EQ(js("Array.prototype.map.call(document.querySelectorAll('.norv-highlight'),"
                 "function(e){return e.id;}).join(',')")
                  .toString(),
              "s1,r1,r2,c1,p1");
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#00f"))), 2); // s2 (style) and r3
    EXPECT_EQ(await(canvas.highlight(std::nullopt)), 0);
    EXPECT_EQ(js("document.querySelectorAll('.norv-highlight').length").toInt(), 0);
    // Outlines two elements again, so that the next call has something to clear.
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#00f"))), 2);
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("red"))), 0); // not a hex colour: clears too
    EXPECT_EQ(js("document.querySelectorAll('.norv-highlight').length").toInt(), 0);
}

TEST_F(PageScript, HiddenColoursAreAWholeSetAndComeBack)
{
    load(kPaintDoc);
    // An entry that is no colour adds nothing and does not fail the call: the count is the same
    // five as for red alone.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#ff0000"), QStringLiteral("not a colour")})), 5);
    EXPECT_EQ(attr("#r2", "data-norv-color-hidden").toString(), "1");
    // The mark alone would not prove anything is hidden, so the computed display is read too.
    EXPECT_EQ(js("getComputedStyle(document.querySelector('#r2')).display").toString(), "none");
    // The same list twice gives the same page and count.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#ff0000")})), 5);
    EXPECT_EQ(js("document.querySelectorAll('[data-norv-color-hidden]').length").toInt(), 5);
    // A new set replaces the old one: r3 keeps its own inline display when shown again.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#0000FF")})), 2);
    EXPECT_FALSE(attr("#r1", "data-norv-color-hidden").isValid());
    EXPECT_FALSE(attr("#r1", "style").isValid()) << "no empty style left behind";
    EXPECT_EQ(attr("#r2", "style").toString(), "fill: #F00") << "the document's own text comes back";
    EXPECT_EQ(await(canvas.setHiddenColors({})), 0);
    EXPECT_EQ(js("document.querySelectorAll('[data-norv-color-hidden]').length").toInt(), 0);
    // r3 was hidden by the previous set although it has a display of its own, and that text must
    // return exactly.
    EXPECT_EQ(attr("#r3", "style").toString(), "display:inline");
}

// A designer's file paints from style sheets, through currentColor and with paint servers'
// fallbacks: hiding a colour hides every element a rule of that colour selects, and color
// only where it paints.
TEST_F(PageScript, HiddenColoursReachStyleSheetsAndPaintThatOnlyPaintsSomewhere)
{
    // The colour is written in several ways: rgb(25, 124, 241) is #197cf1 in decimal, and r7 names
    // it as the fallback behind a url. Three uses must not count: color on r4 and on g1, since
    // nothing paints with currentColor, and flood-color on r6, which is a rect and not a flood.
    load(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><style><![CDATA[)"
        R"(.a, #b { fill: #197CF1 !important } @media all { .c { stroke: rgb(25, 124, 241) } } .d{color:#197cf1})"
        R"(]]></style>)"
        R"(<rect id="r1" class="a" width="10" height="10"/><rect id="b" x="10" width="10" height="10"/>)"
        R"(<rect id="r3" class="c" y="20" width="10" height="10"/><rect id="r4" class="d" y="40" width="10" height="10"/>)"
        R"(<g id="g1" style="color:#197cf1"><rect id="r5" y="60" width="10" height="10"/></g>)"
        R"(<filter id="f"><feFlood id="fl" flood-color="#197cf1"/></filter><rect id="r6" flood-color="#197cf1" width="1" height="1"/>)"
        R"x(<rect id="r7" fill="url(#missing) #197cf1" y="80" width="10" height="10"/>)x"
        R"(</svg>)"));
    // Lists the marked elements in document order. A count of five alone could hide one wrong
    // element standing in for another.
    auto hiddenIds = [&] {
        return js("Array.prototype.map.call(document.querySelectorAll('[data-norv-color-hidden]'),"
                  "function(e){return e.id;}).join(',')")
            .toString();
    };
    // Nothing paints with currentColor: color is no paint here.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#197cf1")})), 5);
    EXPECT_EQ(hiddenIds(), "r1,b,r3,fl,r7");
    EXPECT_EQ(js("getComputedStyle(document.querySelector('#b')).display").toString(), "none");
    // Highlighting follows the same rule for what counts as a use, so it finds the same number.
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#197cf1"))), 5);

    // Now color does paint. The element that sets the colour is the one hidden, not the one that
    // inherits it: g1 is marked and r5 inside it is not, while r4 sets the colour and also paints
    // with it.
    load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><style>.d{color:#197cf1}</style>)"
                        R"(<g id="g1" style="color:#197cf1"><rect id="r5" fill="currentColor" width="10" height="10"/></g>)"
                        R"(<rect id="r4" class="d" stroke="currentColor"/></svg>)"));
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#197cf1")})), 2);
    EXPECT_EQ(hiddenIds(), "g1,r4");
    EXPECT_EQ(await(canvas.setHiddenColors({})), 0);
    EXPECT_EQ(hiddenIds(), "");
}

TEST_F(PageScript, SelectOccurrenceAddressesTheDrawingNeverTheFilterSvg)
{
    // The drawing has its own svg, defs and filter elements, so a count that took in the page's
    // elements outside the drawing would give a wrong id or find a second svg.
    load(QStringLiteral(R"(<svg id="doc" xmlns="http://www.w3.org/2000/svg"><defs id="d1"><filter id="f1">)"
                        R"(<feColorMatrix id="m1" type="saturate" values="0"/></filter></defs>)"
                        R"(<g id="g1"><path id="p1" d="M0 0h1"/><g id="g2"><path id="p2" d="M0 0h2"/></g></g>)"
                        R"(<path id="p3" d="M0 0h3"/><linearGradient id="lg1"/></svg>)"));
    struct Case {
        const char* name;
        int occurrence;
        const char* outlinedID; // "" for none
        bool found;
    };
    // Occurrences count from 1 in document order at any depth, so path 3 is p3, after p2 inside
    // the nested group. Names are case sensitive. An empty name or occurrence 0 means no selection
    // and succeeds, while -1 or a number past the end returns false. The rows share one page and
    // their order matters: lineargradient comes right after lg1 was outlined and shows that a miss
    // also clears the old outline.
    const Case cases[] = {
        {"svg", 1, "doc", true},           {"defs", 1, "d1", true},     {"filter", 1, "f1", true},
        {"feColorMatrix", 1, "m1", true},  {"path", 3, "p3", true},     {"g", 2, "g2", true},
        {"linearGradient", 1, "lg1", true}, {"lineargradient", 1, "", false}, {"path", 4, "", false},
        {"path", -1, "", false},           {"", 0, "", true},            {"path", 0, "", true},
        {"svg", 2, "", false},
    };
    for (const Case& c : cases) {
        const QVariant result =
            js(QStringLiteral("window.selectOccurrence(\"%1\", %2)").arg(c.name).arg(c.occurrence));
        EXPECT_EQ(result.toBool(), c.found) << c.name << " " << c.occurrence;
        EXPECT_EQ(js("Array.prototype.map.call(document.querySelectorAll('.norv-highlight'),"
                     "function(e){return e.id;}).join(',')")
                      .toString()
                      .toStdString(),
                  c.outlinedID)
            << c.name << " " << c.occurrence;
    }
    // Through the bridge: no name clears the outline and does not fail.
    await(canvas.selectOccurrence(QStringLiteral("path"), 2));
    EXPECT_EQ(js("document.querySelector('.norv-highlight').id").toString(), "p2");
    await(canvas.selectOccurrence(std::nullopt, 5));
    EXPECT_EQ(js("document.querySelectorAll('.norv-highlight').length").toInt(), 0);
}

TEST_F(PageScript, SetAttributeByOccurrencePatchesOneElement)
{
    load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="a" style="stroke:blue;fill:red;opacity:1"/>)"
                        R"(<rect id="b" style="fill:red"/><rect id="c" style=" FILL : red ; stroke:#000"/>)"
                        R"(<rect id="d" fill="#111" width="3"/></svg>)"));
    // An inline style beats a presentation attribute, so a fill left in the style would mask the
    // new one. Only that declaration is cut out; its neighbours keep their text.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence("rect", 1, "fill", QStringLiteral("#00f"))));
    EXPECT_EQ(attr("#a", "style").toString(), "stroke:blue;opacity:1");
    EXPECT_EQ(attr("#a", "fill").toString(), "#00f");
    // The fill was all the style held, so the whole style attribute goes.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence("rect", 2, "fill", QStringLiteral("#0f0"))));
    EXPECT_FALSE(attr("#b", "style").isValid());
    // Without a value the property is removed from both places. The style declaration is cut
    // through its semicolon whatever its letter case, and the space after it stays, hence the
    // leading space in the expected text.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence("rect", 3, "fill", std::nullopt)));
    EXPECT_EQ(attr("#c", "style").toString(), " stroke:#000");
    EXPECT_FALSE(attr("#c", "fill").isValid());
    // Empty text removes the attribute.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence("rect", 4, "width", QString())));
    EXPECT_FALSE(attr("#d", "width").isValid());
    // Text that needs quoting arrives unchanged.
    const QString tricky = QStringLiteral("a\"b\\c\nd\re\u2028f'g</script>");
    // Raw quotes, backslashes or line breaks would end or alter a script string, so one value
    // carries them all.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence("rect", 4, "data-x", tricky)));
    EXPECT_EQ(attr("#d", "data-x").toString(), tricky);
    // An address past the end changes nothing.
    const QString before = await(canvas.currentSVG());
    // A missed address, by number or by name, is an ordinary false and not a failed call. The
    // whole document is compared afterwards.
    EXPECT_FALSE(await(canvas.setAttributeByOccurrence("rect", 5, "fill", QStringLiteral("#000"))));
    EXPECT_FALSE(await(canvas.setAttributeByOccurrence("circle", 1, "fill", QStringLiteral("#000"))));
    EXPECT_EQ(await(canvas.currentSVG()), before);
}

TEST_F(PageScript, AScriptThatThrowsFailsTheCallWithTheEngineError)
{
    load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)"));
    // The rect exists, so the address is good and the failure comes from the attribute name: its
    // spaces make the DOM's setAttribute throw.
    const CanvasError error =
        awaitError(canvas.setAttributeByOccurrence("rect", 1, "not a name", QStringLiteral("1")));
    EXPECT_EQ(error.domain, CanvasError::kScriptDomain);
    EXPECT_EQ(error.code, CanvasError::kScriptException);
    EXPECT_TRUE(error.description().contains("InvalidCharacterError")) << error.description().toStdString();
}

TEST_F(PageScript, BoundsDescribeOneElement)
{
    // Fixes the view size that the positions below are worked out from: a 100 wide drawing in a
    // 400 wide view starts at (400 - 100) / 2 = 150.
    canvas.resize(QSize(400, 400));
    load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">)"
                        R"(<rect x="10" y="20" width="30" height="40" fill="#fff" transform="  "/>)"
                        R"x(<path d="M0 0h10v10z" transform="translate(5 5)"/><linearGradient id="g"/>)x"
                        R"(<text x="1" y="50">hi<tspan>there</tspan></text><rect width="0" height="0"/></svg>)"));
    auto rect = await(canvas.bounds("rect", 1));
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->kind, "rect");
    EXPECT_EQ(rect->attrs.at("width"), "30");
    EXPECT_EQ(rect->attrs.at("transform"), "  ");
    // The attribute is reported as written, but one holding only spaces does not count as a
    // transform.
    EXPECT_FALSE(rect->hasTransform);
    EXPECT_DOUBLE_EQ(rect->rect.width, 30);
    EXPECT_DOUBLE_EQ(rect->rect.height, 40);
    EXPECT_DOUBLE_EQ(rect->ctm.a, 1);
    // The drawing is centred in the 400 × 400 view.
    EXPECT_DOUBLE_EQ(rect->rect.x, 150 + 10);
    // The matrix holds the drawing's offset alone; the rect's own x of 10 is geometry and shows
    // only in the bounds.
    EXPECT_DOUBLE_EQ(rect->ctm.e, 150);

    auto path = await(canvas.bounds("path", 1));
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->hasTransform);
    // 150 for the centring plus 5 from the path's translate.
    EXPECT_DOUBLE_EQ(path->ctm.e, 155);

    auto zero = await(canvas.bounds("rect", 2));
    ASSERT_TRUE(zero.has_value()) << "a zero-sized element still has geometry";
    EXPECT_EQ(zero->rect.width, 0);

    // Nothing to measure gives an empty result, not a failed call.
    EXPECT_FALSE(await(canvas.bounds("rect", 3)).has_value());
    EXPECT_FALSE(await(canvas.bounds("", 1)).has_value());
    EXPECT_FALSE(await(canvas.bounds("linearGradient", 1)).has_value()) << "no screen matrix";

    // Siblings: never the excluded element, a zero-sized one or a tspan.
    const QList<QRectF> others = await(canvas.siblingBounds("rect", 1));
    ASSERT_EQ(others.size(), 2) << "path and text";
    EXPECT_DOUBLE_EQ(others[0].x(), 155); // path comes before text in the name order
    // An empty name excludes nothing, so the first rect joins the path and the text. The
    // zero-sized rect is still left out.
    const QList<QRectF> all = await(canvas.siblingBounds("", 0));
    EXPECT_EQ(all.size(), 3);
}

TEST_F(PageScript, TransformZoomsTheDrawingAndPansTheWrap)
{
    load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="12"><rect/></svg>)"));
    await(canvas.setTransform(2, QSizeF(10, -5)));
    // The base size comes from the view box and not from the width of 12: 24 × 2 = 48. The height
    // is written too, although the document has none.
    EXPECT_EQ(attr("svg", "width").toString(), "48");
    EXPECT_EQ(attr("svg", "height").toString(), "48");
    // The pan is in screen pixels and is not multiplied by the zoom.
    EXPECT_EQ(js("document.getElementById('wrap').style.transform").toString(), "translate(10px, -5px)");
    // Keeps a max-width rule from capping the zoomed width.
    EXPECT_EQ(js("document.querySelector('#wrap svg').style.maxWidth").toString(), "none");
    // A zoom that is not a number fails the call instead of writing "NaN" into the page.
    const CanvasError nan = awaitError(canvas.setTransform(std::nan(""), QSizeF(0, 0)));
    EXPECT_EQ(nan.domain, CanvasError::kScriptDomain);
    EXPECT_EQ(attr("svg", "width").toString(), "48");
    // The base size is cached: a patched viewBox does not change it.
    await(canvas.setAttributeByOccurrence("svg", 1, "viewBox", QStringLiteral("0 0 100 100")));
    await(canvas.setTransform(0.5, QSizeF(0, 0)));
    // 24 × 0.5 = 12; a base read again from the patched view box would give 50.
    EXPECT_EQ(attr("svg", "width").toString(), "12");

    struct Case {
        const char* svg;
        const char* width;
        const char* height;
    };
    // Sizes at zoom 3. With no usable size the base is 256 by 256, giving 768, and a width without
    // a height is not enough. A run of commas in the view box is one separator. A zero view box
    // side is taken from the attribute instead, so 7px gives 21 while the height stays 20 × 3 =
    // 60. A view box of three numbers is ignored as a whole.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)", "768", "768"},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0,,10,20"/>)", "30", "60"},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 20" width="7px" height="9"/>)", "21", "60"},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10" width="4" height="5"/>)", "12", "15"},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="4"/>)", "768", "768"},
    };
    for (const Case& c : cases) {
        load(QString::fromUtf8(c.svg));
        await(canvas.setTransform(3, QSizeF(0, 0)));
        EXPECT_EQ(attr("svg", "width").toString().toStdString(), c.width) << c.svg;
        EXPECT_EQ(attr("svg", "height").toString().toStdString(), c.height) << c.svg;
    }

    // Editors often save a root with a width and a height but no view box: the zoom still
    // scales the drawing (not only its box), and the view box it needs stays out of the document.
    struct Drawn {
        const char* svg;
        double width; // of the rect on screen at zoom 3
    };
    // In the last drawing the base is the view box's 24, so 24 units cover 72 pixels and the 12
    // unit rect measures 36. Its root width of 12 must still come back in the text, although zoom
    // 1 sets the size to 24.
    const Drawn drawn[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="6"><rect width="12" height="6"/></svg>)", 36},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="12px" height="6px"><rect width="4" height="2"/></svg>)", 12},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 12" width="12" height="6"><rect width="12" height="6"/></svg>)", 36},
    };
    for (const Drawn& c : drawn) {
        const QString doc = QString::fromUtf8(c.svg);
        load(doc);
        await(canvas.setTransform(3, QSizeF(0, 0)));
        // Measured on screen, because the root's width attribute could grow while the shapes
        // inside stayed the same size.
        EXPECT_NEAR(js(QStringLiteral("document.querySelector('#wrap rect').getBoundingClientRect().width")).toDouble(),
                    c.width, 0.01)
            << c.svg;
        await(canvas.setTransform(1, QSizeF(0, 0)));
        EXPECT_EQ(await(canvas.currentSVG()), doc);
    }
}

TEST_F(PageScript, ColourBlindFilterOnTheWrap)
{
    // Loaded once for all modes, so each mode also has to replace the filter of the one before it,
    // and normal has to leave none.
    load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)"));
    for (ColorBlindMode mode : kAllColorBlindModes) {
        await(canvas.setColorBlindMode(mode));
        const QString filter = js("document.getElementById('wrap').style.filter").toString();
        if (mode == ColorBlindMode::normal)
            EXPECT_EQ(filter, "");
        else
            EXPECT_EQ(filter, QStringLiteral("url(\"#norv-cb-%1\")").arg(QString::fromUtf8(rawValue(mode).data())));
    }
}

TEST_F(PageScript, CurrentSVGKeepsPatchesAndDropsViewChanges)
{
    const QString doc = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" class="icon">)"
        R"(<rect class="a" fill="#f00" width="5" height="5"/><circle fill="#00f" r="3" style="opacity:0.5"/></svg>)");
    load(doc);
    EXPECT_EQ(await(canvas.currentSVG()), doc);
    // These view changes are chosen to collide with the document's own attributes: the zoom with
    // the root's width, the two outlines with the classes on the rect and the root, and hiding
    // blue with the circle's style.
    await(canvas.setTransform(3, QSizeF(4, 4)));
    await(canvas.highlight(QStringLiteral("#f00")));
    await(canvas.selectOccurrence(QStringLiteral("svg"), 1));
    await(canvas.setHiddenColors({QStringLiteral("#0000ff")}));
    await(canvas.setAttributeByOccurrence("rect", 1, "width", QStringLiteral("7")));
    QString expected = doc;
    // The patch is the one change that belongs to the document, so it is the only difference
    // expected. This text occurs once in the document.
    expected.replace(R"(width="5")", R"(width="7")");
    EXPECT_EQ(await(canvas.currentSVG()), expected);
    // A patch of the root's own size after zooming is the document's, and stays.
    await(canvas.setAttributeByOccurrence("svg", 1, "width", QStringLiteral("30")));
    EXPECT_TRUE(await(canvas.currentSVG()).contains(R"(width="30")"));
    // The zoom writes its own width over the patched 30 in the page, yet the document must still
    // report 30.
    await(canvas.setTransform(2, QSizeF(0, 0)));
    EXPECT_TRUE(await(canvas.currentSVG()).contains(R"(width="30")"));
    const QString markup = await(canvas.currentSVG());
    // Only the root's opening tag is searched, since the rect has a height of its own.
    EXPECT_FALSE(markup.left(markup.indexOf('>')).contains("height=")) << "the zoom's height is not the document's";

    // An empty document gives empty text back, with nothing of the page around it.
    load(QString());
    EXPECT_EQ(await(canvas.currentSVG()), "");
}
