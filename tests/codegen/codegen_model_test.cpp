#include "codegen/codegen_model.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace norv {
namespace {

TEST(CodegenModel, KindsRoundTripOnlyThroughExactRawValues)
{
    std::set<std::string_view> raws, labels;
    for (auto kind : allCodegenTargetKinds()) {
        raws.insert(rawValue(kind));
        labels.insert(displayName(kind));
        EXPECT_EQ(codegenTargetKindFromJSON(toJSON(kind)), kind);
        std::string lower(rawValue(kind));
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != rawValue(kind)) {
            EXPECT_FALSE(codegenTargetKindFromRaw(lower)) << lower;
        }
    }
    EXPECT_EQ(raws.size(), 11u);
    EXPECT_EQ(labels.size(), 11u);
    EXPECT_EQ(allCodegenTargetKinds().front(), CodegenTargetKind::cssVarSVG);
    EXPECT_EQ(allCodegenTargetKinds().back(), CodegenTargetKind::dtcgTokens);
    EXPECT_EQ(displayName(CodegenTargetKind::reactTSX), "React (TSX)");
    EXPECT_EQ(displayName(CodegenColorMode::tokenBound), "Token-bound (per-color prop)");
    EXPECT_THROW(codegenTargetKindFromJSON("reacttsx"), CodegenDecodeError);
    EXPECT_THROW(codegenTargetKindFromJSON(3), CodegenDecodeError);
    EXPECT_THROW(codegenColorModeFromJSON("Frozen"), CodegenDecodeError);
    EXPECT_EQ(rawValue(IdentifierStyle::automatic), "auto");
    EXPECT_EQ(identifierStyleFromRaw("auto"), IdentifierStyle::automatic);
}

TEST(CodegenModel, BuiltinsInOfferingOrderWithFixedIds)
{
    const auto& all = CodegenPreset::builtins();
    ASSERT_EQ(all.size(), 7u);
    const std::vector<std::string> ids{
        "A1111111-0001-0001-0001-000000000001", "A2222222-0002-0002-0002-000000000002",
        "A5555555-0005-0005-0005-000000000005", "A3333333-0003-0003-0003-000000000003",
        "A6666666-0006-0006-0006-000000000006", "A7777777-0007-0007-0007-000000000007",
        "A4444444-0004-0004-0004-000000000004"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id.string(), ids[i]);
        EXPECT_EQ(all[i].cssVarPrefix, "--icon-");
        EXPECT_TRUE(all[i].emitBarrel);
        EXPECT_EQ(all[i].assetCatalogName, "Icons.xcassets");
        EXPECT_TRUE(all[i].isBuiltin);
    }
    using K = CodegenTargetKind;
    EXPECT_EQ(CodegenPreset::builtinAndroid().targets, (std::vector<K>{K::compose, K::androidVD, K::dtcgTokens}));
    EXPECT_EQ(CodegenPreset::builtinIOS().colorMode, CodegenColorMode::singleTint);
    EXPECT_EQ(CodegenPreset::builtinCrossPlatform().targets,
              (std::vector<K>{K::swiftUIPath, K::compose, K::cssVarSVG, K::dtcgTokens}));
    EXPECT_EQ(&CodegenPreset::builtinVue(), &all[5]);
}

TEST(CodegenModel, BuiltinMatchingIgnoresCaseAndPrefersListOrder)
{
    struct Case {
        const char* text;
        const char* expectedId; // nullptr: none
    } cases[] = {
        {"android", "A3333333-0003-0003-0003-000000000003"},
        {"ANDROID", "A3333333-0003-0003-0003-000000000003"},
        {"css-var", "A1111111-0001-0001-0001-000000000001"},
        {"CSS-VAR + sfc", "A7777777-0007-0007-0007-000000000007"},
        {"svg", nullptr},
        {"", "A1111111-0001-0001-0001-000000000001"},
    };
    for (const auto& c : cases) {
        auto found = CodegenPreset::builtin(c.text);
        if (c.expectedId) {
            ASSERT_TRUE(found) << c.text;
            EXPECT_EQ(found->id.string(), c.expectedId) << c.text;
        } else {
            EXPECT_FALSE(found) << c.text;
        }
    }
}

TEST(CodegenModel, OptionsCarryPresetFieldsAndGivenTokens)
{
    const auto options = CodegenPreset::builtinWeb().options({{"#0a84ff", "accent"}});
    EXPECT_EQ(options.colorMode, CodegenColorMode::tokenBound);
    EXPECT_EQ(options.tokenMap.at("#0a84ff"), "accent");
    EXPECT_EQ(options.cssVarPrefix, "--icon-");
    EXPECT_EQ(options.naming, IdentifierStyle::automatic);
    EXPECT_TRUE(options.emitBarrel);
    EXPECT_EQ(options.assetCatalogName, "Icons.xcassets");
}

TEST(CodegenModel, PresetJsonRoundTripsAndEveryKeyIsRequired)
{
    CodegenPreset custom{*Uuid::parse("0F0E0D0C-0B0A-4908-8706-050403020100"), "Mine", {CodegenTargetKind::flutter},
                         CodegenColorMode::frozen, "--x-", false, "A.xcassets", false};
    for (const auto& preset : CodegenPreset::builtins())
        EXPECT_EQ(codegenPresetFromJSON(nlohmann::json::parse(toJSON(preset).dump())), preset) << preset.name;
    // Lower-case UUID text reads as the same id.
    nlohmann::json lowerText = toJSON(custom);
    EXPECT_EQ(lowerText["id"], "0F0E0D0C-0B0A-4908-8706-050403020100");
    lowerText["id"] = "0f0e0d0c-0b0a-4908-8706-050403020100";
    EXPECT_EQ(codegenPresetFromJSON(lowerText), custom);

    const auto full = toJSON(CodegenPreset::builtinWeb());
    for (const auto* key : {"id", "name", "targets", "colorMode", "cssVarPrefix", "emitBarrel", "assetCatalogName",
                            "isBuiltin"}) {
        auto missing = full;
        missing.erase(key);
        EXPECT_THROW(codegenPresetFromJSON(missing), CodegenDecodeError) << key;
    }
    auto badId = full;
    badId["id"] = "not-a-uuid";
    EXPECT_THROW(codegenPresetFromJSON(badId), CodegenDecodeError);
    auto badKind = full;
    badKind["targets"] = nlohmann::json::array({"cssvarsvg"});
    EXPECT_THROW(codegenPresetFromJSON(badKind), CodegenDecodeError);
    auto badBool = full;
    badBool["emitBarrel"] = "true";
    EXPECT_THROW(codegenPresetFromJSON(badBool), CodegenDecodeError);
}

TEST(CodegenModel, PresetsHashByEveryField)
{
    std::unordered_set<CodegenPreset> set(CodegenPreset::builtins().begin(), CodegenPreset::builtins().end());
    EXPECT_EQ(set.size(), 7u);
    auto copy = CodegenPreset::builtinWeb();
    EXPECT_TRUE(set.count(copy));
    copy.emitBarrel = false;
    EXPECT_FALSE(set.count(copy));
    EXPECT_NE(copy, CodegenPreset::builtinWeb());
}

TEST(CodegenModel, ErrorTexts)
{
    EXPECT_EQ(CodegenError::overwriteConflict({"a", "b"}).description(),
              "codegen: 2 destination file(s) not marked @generated \xE2\x80\x94 refused");
    EXPECT_EQ(CodegenError::parseFailed("x.svg", "[1:2] bad").description(),
              "codegen: parse failed for x.svg: [1:2] bad");
    const auto write = CodegenError::fileWriteFailed("react/index.ts", "No space left on device");
    EXPECT_EQ(write.description(), "codegen: write failed for react/index.ts: No space left on device");
    EXPECT_STREQ(write.what(), write.description().c_str());
    EXPECT_EQ(CodegenTarget::generatedMarker(), "@generated by Norv");
}

} // namespace
} // namespace norv
