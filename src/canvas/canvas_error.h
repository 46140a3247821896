#pragma once
// The one error type of the canvas: every page operation that fails reports a domain
// (who failed), a code and a one-line message.
#include <QString>

#include "base/error_text.h"

#include <exception>
#include <string>

namespace norv {

struct CanvasError : std::exception, DescribedError {
    // Errors the canvas itself raises.
    static inline const QString kDomain = QStringLiteral("SVGCanvas");
    // A script in the page threw, or the engine gave no usable answer.
    static inline const QString kScriptDomain = QStringLiteral("WebEngine");
    // The page's navigation failed; the code is the engine's network error code.
    static inline const QString kNavigationDomain = QStringLiteral("WebEngineNavigation");

    // Codes of the "SVGCanvas" domain.
    static constexpr int kSchemeNotRegistered = 1; // the page scheme was not registered at start-up
    static constexpr int kPageReplaced = 2;        // a new page replaced the one still working
    static constexpr int kNoRasterImage = 3;       // the raster gave no image of the size asked for
    static constexpr int kPDFFailed = 4;           // the engine produced no PDF
    static constexpr int kRendererGone = 5;        // the page's renderer process died; a load brings it back
    static constexpr int kCannotDisplay = 6;       // the page refused the document (not XML, not SVG, too large)
    // Codes of the "WebEngine" domain.
    static constexpr int kNoAnswer = 1;        // the evaluation returned nothing readable
    static constexpr int kScriptException = 4; // the script threw; the message is what it threw

    QString domain;
    int code = 0;
    QString message;

    CanvasError(QString domain, int code, QString message);

    // The message, as shown to the user after "… failed: ".
    QString description() const { return message; }
    std::string userText() const override { return message.toStdString(); }
    const char* what() const noexcept override { return what_.c_str(); }

    static CanvasError noRasterImageError();
    static CanvasError scriptError(const QString& thrown);

private:
    std::string what_;
};

} // namespace norv
