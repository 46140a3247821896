// An opened SVG is untrusted: its scripts never run or reach the bridge, it fetches
// nothing, and a link cannot take the canvas away from its page.
#include "canvas_test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

namespace {

// A local HTTP server that answers everything with a tiny page and counts the requests
// it sees, so "fetches nothing" is checked where it matters, on the wire.
class CountingServer {
public:
    CountingServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n"
                                  "Connection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    bool listening() const { return server_.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int connections() const { return connections_; }
    void reset() { connections_ = 0; }

private:
    QTcpServer server_;
    int connections_ = 0;
};

// `self` is a link back into the canvas's own scheme, which the request filter lets
// through.
QString hostileSVG(const QString& base, const QString& self)
{
    QString svg = QStringLiteral(
        R"x(<svg id="hostile" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 200 200" width="200" height="200">)x"
        R"x(<style>@import url("BASE/import.css"); .bg{fill:url("BASE/paint.svg#p")} @font-face{font-family:x;src:url(BASE/font.woff)} text{font-family:x}</style>)x"
        R"x(<script>document.getElementById('hostile').setAttribute('data-ran','1'); document.body.setAttribute('data-ran','1'); new Image().src='BASE/script.png'; fetch('BASE/fetch');)x"
        R"x( try { window.selectOccurrence('svg', 1); qt.webChannelTransport.send('{}'); } catch (e) {}</script>)x"
        R"x(<image href="BASE/image.png" x="0" y="0" width="10" height="10"/>)x"
        R"x(<image xlink:href="BASE/image2.png" x="10" y="0" width="10" height="10"/>)x"
        R"x(<use href="BASE/sprite.svg#s"/><rect class="bg" x="0" y="20" width="20" height="20"/>)x"
        R"x(<filter id="f"><feImage href="BASE/feimage.png"/></filter><rect filter="url(#f)" x="30" width="10" height="10"/>)x"
        R"x(<a href="BASE/navigate"><rect id="link" x="100" y="100" width="80" height="80" fill="#00ff00"/></a>)x"
        R"x(<a href="BASE/blank" target="_blank"><rect x="0" y="100" width="80" height="80" fill="#0000ff"/></a>)x"
        R"x(<rect x="100" y="0" width="80" height="80" fill="#ff0000" onclick="location.href='BASE/onclick'"/>)x"
        R"x(<foreignObject x="0" y="50" width="40" height="40"><div xmlns="http://www.w3.org/1999/xhtml">)x"
        R"x(<iframe src="BASE/frame.html"></iframe><img src="BASE/html-img.png"/>)x"
        R"x(<meta http-equiv="refresh" content="0;url=BASE/refresh"/></div></foreignObject>)x"
        R"x(<a href="SELF"><rect x="190" y="190" width="10" height="10" fill="#ffff00"/></a>)x"
        R"x(<text x="10" y="195">text</text></svg>)x");
    svg.replace(QStringLiteral("BASE"), base);
    svg.replace(QStringLiteral("SELF"), self);
    return svg;
}

} // namespace

TEST(UntrustedSVG, FetchesNothingRunsNothingAndStaysOnItsPage)
{
    CountingServer server;
    ASSERT_TRUE(server.listening());

    // The server does count what reaches it.
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.base() + "/probe")));
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    reply->deleteLater();
    ASSERT_EQ(server.connections(), 1);
    server.reset();

    SVGCanvas canvas;
    canvas.resize(QSize(300, 300));
    canvas.webView()->show();
    std::vector<std::pair<QString, int>> picks;
    canvas.onElementPicked = [&](const QString& n, int o) { picks.emplace_back(n, o); };

    await(canvas.load(QStringLiteral("<svg/>")));
    const QUrl firstPage = canvas.page()->url();
    await(canvas.load(hostileSVG(server.base(), firstPage.toString())));
    const QUrl pageURL = canvas.page()->url();
    await(canvas.setTransform(1.5, QSizeF(2, 2)));
    EXPECT_EQ(pageURL.scheme(), SVGCanvas::urlScheme());
    // Give any stray load time to go out; raster and print too, which copy the drawing.
    spin(1000);
    (void)await(canvas.rasterPNG(64, 64));
    (void)await(canvas.pdf());
    spin(300);
    EXPECT_EQ(server.connections(), 0);

    // The document's script never ran: no attribute, no outline it asked for.
    const QString markup = await(canvas.currentSVG());
    EXPECT_FALSE(markup.left(markup.indexOf('>')).contains("data-ran")) << markup.toStdString();
    EXPECT_EQ(pageEval(canvas, "document.querySelectorAll('[data-ran]').length").toInt(), 0);
    EXPECT_EQ(pageEval(canvas, "document.querySelectorAll('.norv-highlight').length").toInt(), 0);

    // Clicking the links reports the pick but goes nowhere.
    ASSERT_TRUE(spinUntil([&] { return canvas.webView()->focusProxy() != nullptr; }));
    for (const char* address : {"rect#3", "rect#4", "rect#5", "rect#6"}) {
        const QString a = QString::fromLatin1(address);
        auto b = await(canvas.bounds(a.section('#', 0, 0), a.section('#', 1).toInt()));
        ASSERT_TRUE(b.has_value()) << address;
        QTest::mouseClick(canvas.webView()->focusProxy(), Qt::LeftButton, {},
                          QPoint(int(b->rect.x + b->rect.width / 2), int(b->rect.y + b->rect.height / 2)));
    }
    ASSERT_TRUE(spinUntil([&] { return picks.size() >= 4; }));
    EXPECT_EQ(picks, (std::vector<std::pair<QString, int>>{{"rect", 3}, {"rect", 4}, {"rect", 5}, {"rect", 6}}));
    spin(1000);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(canvas.page()->url(), pageURL);
    // Still the same page, with the same document and a working bridge.
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#00ff00"))), 1);
    EXPECT_TRUE(await(canvas.currentSVG()).contains("id=\"link\""));
    EXPECT_NE(pageEval(canvas, "document.getElementById('wrap').style.transform").toString(), "")
        << "the page kept its state";

    // A navigation the request filter would let through (data:) is refused too.
    canvas.page()->load(QUrl(QStringLiteral("data:text/html,<p>replaced</p>")));
    spin(1000);
    EXPECT_EQ(canvas.page()->url(), pageURL);
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#00ff00"))), 1);
}

// An image the canvas does not load (outside the document, or beside it) draws nothing, as
// in an exported image: never the engine's broken-image sign, on screen or in a PDF.
TEST(UntrustedSVG, AnImageThatIsNotLoadedDrawsNothing)
{
    SVGCanvas canvas;
    canvas.resize(QSize(300, 300));
    canvas.webView()->show();
    // Four images that do not load on the left, one that does on the right.
    await(canvas.load(QStringLiteral(
        R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 150 100" width="150" height="100">)x"
        R"x(<image href="http://127.0.0.1:9/x.png" width="50" height="50"/>)x"
        R"x(<image xlink:href="beside.png" x="50" width="50" height="50"/>)x"
        R"x(<image href="file:///nonexistent/x.png" y="50" width="50" height="50"/>)x"
        R"x(<image href="data:image/png;base64,bm90IGEgcG5n" x="50" y="50" width="50" height="50"/>)x"
        R"x(<image href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACAQMAAABIeJ9nAAAABlBMVEUAAP//AADF+ovTAAAADElEQVQI12NwYGgAAAFEAMHrWQMJAAAAAElFTkSuQmCC" )x"
        R"x(x="100" width="50" height="100" preserveAspectRatio="none"/></svg>)x")));
    spin(500);
    const QImage image = await(canvas.rasterPNG(150, 100)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    int strays = 0, shown = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            (x < 100 ? strays : shown) += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
    EXPECT_EQ(strays, 0) << "pixels drawn where no image was loaded";
    EXPECT_EQ(shown, 50 * 100) << "the image that loads is drawn";
    EXPECT_FALSE(await(canvas.currentSVG()).contains(QStringLiteral("data-norv"))) << "the page's mark stays out of the markup";
}
