/*
 * Builds the canvas's errors, each with its what() text composed once at construction.
 */
#include "canvas/canvas_error.h"

namespace norv {

// what_ is declared last, so it reads the filled members, not the moved-from parameters.
CanvasError::CanvasError(QString domain_, int code_, QString message_)
    : domain(std::move(domain_)), code(code_), message(std::move(message_)),
      what_((domain + QStringLiteral(" ") + QString::number(code) + QStringLiteral(": ") + message)
                .toStdString())
{
}

CanvasError CanvasError::noRasterImageError()
{
    return {kDomain, kNoRasterImage, QStringLiteral("The page gave no raster of the size asked for")};
}

CanvasError CanvasError::scriptError(const QString& thrown)
{
    return {kScriptDomain, kScriptException, thrown};
}

} // namespace norv
