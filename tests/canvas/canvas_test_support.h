#pragma once
// Waiting for canvas futures in tests: the GUI event loop keeps running meanwhile.
#include "canvas/svg_canvas.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "event_wait.h"
#include "qstring_print.h"

namespace norv::test {

// Runs the event loop until the future is finished; throws when it takes too long.
template <class T>
QFuture<T> waitFor(QFuture<T> future, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            throw std::runtime_error("canvas call did not finish in time");
        processEventsOrSleep();
    }
    return future;
}

// The result of a finished future (rethrows its error).
template <class T>
T await(QFuture<T> future, int timeoutMs = 60000)
{
    return waitFor(std::move(future), timeoutMs).result();
}

inline void await(QFuture<void> future, int timeoutMs = 60000)
{
    waitFor(std::move(future), timeoutMs).waitForFinished();
}

// The error a future failed with; fails the test (by throwing) when it succeeded.
template <class T>
CanvasError awaitError(QFuture<T> future)
{
    try {
        if constexpr (std::is_void_v<T>)
            await(std::move(future));
        else
            (void)await(std::move(future));
    } catch (const CanvasError& e) {
        return e;
    }
    throw std::runtime_error("expected the canvas call to fail");
}

// The numbers of the first /MediaBox of a PDF.
inline std::vector<double> mediaBox(const QByteArray& pdf)
{
    std::vector<double> out;
    const qsizetype at = pdf.indexOf("/MediaBox");
    if (at < 0)
        return out;
    const qsizetype open = pdf.indexOf('[', at), close = pdf.indexOf(']', at);
    if (open < 0 || close < open)
        return out;
    for (const QByteArray& piece : pdf.mid(open + 1, close - open - 1).simplified().split(' ')) {
        bool ok = false;
        const double v = piece.toDouble(&ok);
        if (ok)
            out.push_back(v);
    }
    return out;
}

// Runs the event loop for a while (lets queued callbacks and the engine settle).
inline void spin(int ms)
{
    runEventsFor(ms);
}

// Runs the event loop until the condition holds or the time is up.
template <class Pred>
bool spinUntil(Pred pred, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        processEventsOrSleep();
    }
    return true;
}

// Evaluates a test probe in the page's isolated world (where the page script lives).
inline QVariant pageEval(SVGCanvas& canvas, const QString& script)
{
    struct State {
        bool done = false;
        QVariant result;
    };
    auto state = std::make_shared<State>();
    canvas.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant& v) {
        state->result = v;
        state->done = true;
    });
    if (!spinUntil([&] { return state->done; }, 30000))
        throw std::runtime_error("page probe did not answer");
    return state->result;
}

} // namespace norv::test
