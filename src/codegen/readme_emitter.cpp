#include "codegen/readme_emitter.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace norv::ReadmeEmitter {

namespace {

using Lines = std::vector<std::string_view>;

// How the React components keep their ids apart.
constexpr std::string_view kReactIds[] = {
    "Ids inside an icon come from `useId()`, which is unique within one React root only. Where",
    "several roots share a page (islands, micro-frontends, two server renders), give each root",
    "its own `identifierPrefix` or each icon its own `idPrefix`:"};

// The usage section of one target. The sample icon is always chevron-left.
Lines section(CodegenTargetKind kind)
{
    switch (kind) {
    case CodegenTargetKind::cssVarSVG:
        return {"## CSS-var SVG", "", "`svg/*.svg` \xE2\x80\x94 drop into your site. Theme via CSS variables:", "",
                "```css", ":root { --icon-primary: #1d1d1f; --icon-accent: #0a84ff; }", "```", "",
                "Every id in a file starts with the icon's name and a hash of its content",
                "(`chevron-left-1a2b3c4d-`), so two icons never share one. To inline one file twice",
                "in a page, give each copy a prefix of its own in place of that one."};
    case CodegenTargetKind::reactTSX:
        return {"## React", "", "```tsx", "import { ChevronLeft } from './react';",
                "<ChevronLeft primary=\"#1d1d1f\" size={32} />", "```", "", kReactIds[0], kReactIds[1], kReactIds[2],
                "", "```tsx", "<ChevronLeft idPrefix=\"sidebar-back\" />", "```"};
    case CodegenTargetKind::reactNative:
        return {"## React Native", "", "Install peer dependency:", "", "```sh", "npm install react-native-svg", "```",
                "", "```tsx", "import { ChevronLeft } from './react-native';",
                "<ChevronLeft primary=\"#1d1d1f\" size={32} />", "```", "", kReactIds[0], kReactIds[1], kReactIds[2],
                "", "```tsx", "<ChevronLeft idPrefix=\"sidebar-back\" />", "```"};
    case CodegenTargetKind::vueSFC:
        return {"## Vue 3", "", "```vue", "<script setup lang=\"ts\">", "import { ChevronLeft } from './vue';",
                "</script>", "", "<template>", "  <ChevronLeft primary=\"#1d1d1f\" :size=\"32\" />", "</template>",
                "```", "", "Ids inside an icon come from `useId()`, which is unique within one Vue app only.",
                "Where several apps share a page, give each app its own `app.config.idPrefix` or each",
                "icon its own `idPrefix`:", "", "```vue", "<ChevronLeft idPrefix=\"sidebar-back\" />", "```"};
    case CodegenTargetKind::flutter:
        return {"## Flutter", "", "```dart", "import 'package:flutter/material.dart';", "import 'flutter/icons.dart';",
                "", "const ChevronLeft(size: 32, primary: Color(0xFF1D1D1F));", "```"};
    case CodegenTargetKind::swiftUIAsset:
        return {"## SwiftUI Asset Catalog", "", "Drag the `Icons.xcassets` into your Xcode project, then:", "",
                "```swift", "import SwiftUI", "Image.Icons.chevronLeft", "```"};
    case CodegenTargetKind::swiftUIPath:
        return {"## SwiftUI (path-based)", "", "Drop `swiftui-path/*.swift` into your target.", "", "```swift",
                "import SwiftUI", "ChevronLeft(primary: .black, size: 32)", "```"};
    case CodegenTargetKind::sfSymbol:
        return {"## SF Symbols", "", "Drag any `*.symbolset` folder into your `*.xcassets`. Use as a",
                "standard symbol \xE2\x80\x94 Apple's interpolation fills in Ultralight/Black", "from `Regular`.", "",
                "```swift", "Image(systemName: \"chevron-left\")", "```"};
    case CodegenTargetKind::compose:
        return {"## Jetpack Compose", "", "Place `compose/*.kt` in a Kotlin source set. Wire `Tokens.kt` into",
                "your theme.", "", "```kotlin", "import icons.Icons",
                "Icon(Icons.ChevronLeft, contentDescription = null)", "```"};
    case CodegenTargetKind::androidVD:
        return {"## Android Vector Drawable", "",
                "Copy `android/res/drawable/*.xml` into your module's `res/drawable/`.",
                "`colors.xml` goes into `res/values/`.", "", "```xml",
                "<ImageView android:src=\"@drawable/ic_chevron_left\" />", "```"};
    case CodegenTargetKind::dtcgTokens:
        return {"## DTCG tokens.json", "", "Use with Style Dictionary, Figma Tokens, or any DTCG-aware build:", "",
                "```sh", "npx style-dictionary build --config sd.config.json", "```", "",
                "Companion `android/res/values/colors.xml` is provided for direct", "Android consumption."};
    }
    return {};
}

std::string strategy(const CodegenPreset& preset, int tokenCount)
{
    switch (preset.colorMode) {
    case CodegenColorMode::frozen:
        return "Colors are inlined. No theming surface.";
    case CodegenColorMode::tokenBound:
        return "Token-bound. " + std::to_string(tokenCount) +
               " named token(s) exposed per icon (`primary`, `accent`, \xE2\x80\xA6).";
    case CodegenColorMode::singleTint:
        return "Single-tint. Each icon accepts a single `tint` parameter.";
    }
    return {};
}

} // namespace

std::string emit(const CodegenPreset& preset, int iconCount, int tokenCount)
{
    std::vector<std::string> lines;
    lines.push_back("# " + preset.name);
    lines.emplace_back();
    lines.emplace_back("@generated by Norv \xE2\x80\x94 do not edit.");
    lines.emplace_back();
    lines.push_back("- **Icons:** " + std::to_string(iconCount));
    std::string targets = "- **Targets:** ";
    for (std::size_t i = 0; i < preset.targets.size(); ++i) {
        if (i)
            targets += ", ";
        targets += displayName(preset.targets[i]);
    }
    lines.push_back(std::move(targets));
    lines.push_back("- **Color strategy:** " + strategy(preset, tokenCount));
    lines.emplace_back();
    // The sections stand on line 9 even when there are none: it is then an empty line.
    if (preset.targets.empty())
        lines.emplace_back();
    for (std::size_t i = 0; i < preset.targets.size(); ++i) {
        if (i)
            lines.emplace_back();
        for (auto line : section(preset.targets[i]))
            lines.emplace_back(line);
    }
    for (std::string_view line :
         {"", "---", "", "Regenerate by re-running the Norv codegen command for this preset. The",
          "engine refuses to overwrite hand-edited files (those without the",
          "`@generated by Norv` marker), so it is safe to keep this folder under", "version control."})
        lines.emplace_back(line);

    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace norv::ReadmeEmitter
