// Any bytes as "presets.json": loading never throws; saving a preset afterwards keeps a
// file that was not wholly read aside byte for byte, and the next load finds the saved
// preset with every preset the first load found.
#include "fuzz_support.h"
#include "export/preset_store.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace norv;

namespace {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = fuzz::scratchFolder() / "presets";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "presets.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ExportPresetStore store(folder);
    const PresetLoadResult first = store.load();
    NORV_REQUIRE(first.presets.size() >= ExportPreset::builtins().size());

    ExportPreset mine = ExportPreset::builtinWeb();
    mine.isBuiltin = false;
    mine.id = Uuid::random();
    mine.name = "Fuzz";
    store.save(mine);
    if (!first.errors.empty()) {
        NORV_REQUIRE(store.lastBackup().has_value());
        NORV_REQUIRE(readAll(*store.lastBackup()) == std::string_view(reinterpret_cast<const char*>(data), size));
    }

    ExportPresetStore fresh(folder);
    const PresetLoadResult second = fresh.load();
    NORV_REQUIRE(second.errors.empty());
    NORV_REQUIRE(second.presets.size() == first.presets.size() + 1 || second.presets.size() == first.presets.size());
    bool found = false;
    for (const auto& p : second.presets)
        found = found || p.id == mine.id;
    NORV_REQUIRE(found);
    for (const auto& p : first.presets) {
        bool kept = false;
        for (const auto& q : second.presets)
            kept = kept || q == p;
        NORV_REQUIRE(kept);
    }
    return 0;
}
