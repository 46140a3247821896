#pragma once
// A page for benchmarks of the model and the windows: it accepts every call and never
// answers, so only the application's own work is measured.
#include "model/canvas_service.h"

namespace norv::bench {

class SilentCanvas final : public CanvasService {
public:
    void setShowsCheckerboard(bool on) override { checker_ = on; }
    bool showsCheckerboard() const override { return checker_; }
    void load(const QString&, Done) override {}
    void setColorBlindMode(ColorBlindMode, Done) override {}
    void setTransform(double, QSizeF, Done) override {}
    void setHiddenColors(const QStringList&, CountDone) override {}
    void highlight(const std::optional<QString>&, CountDone) override {}
    void selectOccurrence(const std::optional<QString>&, qint64, Done) override {}
    void setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                  FlagDone) override
    {
    }

private:
    bool checker_ = false;
};

} // namespace norv::bench
