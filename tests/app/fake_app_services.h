#pragma once
// The application's services made of fakes, for tests that start a whole NorvApp.
#include <filesystem>
#include <memory>

#include "app/norv_app.h"
#include "ui_fakes.h"

namespace norv::test {

// The fake canvas, file panels, clipboard and prompts, with `defaults` for the preferences
// and a support folder inside `dir`. A test that needs the live canvas empties makeCanvas.
inline NorvAppServices fakeAppServices(UserDefaults& defaults, const std::filesystem::path& dir)
{
    NorvAppServices services;
    services.makeCanvas = [](const QRect& frame) { return std::make_unique<FakeCanvas>(frame); };
    services.defaults = &defaults;
    services.supportFolder = qpath(dir / "support");
    services.panels = std::make_unique<FakePanels>();
    services.clipboard = std::make_unique<FakeClipboard>();
    services.prompts = std::make_shared<FakePrompts>();
    return services;
}

} // namespace norv::test
