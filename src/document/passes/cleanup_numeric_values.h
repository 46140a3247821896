#pragma once
// cleanupNumericValues: "Round numeric coordinates to N decimals"
#include "document/svg_pass.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norv {

// Rounds every number in the values of a fixed set of geometry and opacity attributes
// to `precision` decimals and writes it in its shortest plain form (no exponent,
// locale-free).
class CleanupNumericValuesPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "cleanupNumericValues";
    static constexpr std::string_view kDescription = "Round numeric coordinates to N decimals";

    // precision is held to 0...8.
    explicit CleanupNumericValuesPass(int precision);
    int precision() const { return precision_; }

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;

    // Whether the attribute's numbers are rounded (24 names, case-sensitive).
    static bool isNumericAttr(std::string_view name);
    // Copies text, replacing each number by formatNumber of it. Where a rounded number
    // would run into the next one ("1.0001.5" -> "1 .5"), a space keeps them apart.
    static std::string roundNumbers(std::string_view text, int precision);
    // The same for path data: arc flags (fourth and fifth arc arguments) are single
    // characters and are copied as they are ("a1 1 0 01.5.5" keeps its flags 0 and 1).
    static std::string roundPathNumbers(std::string_view text, int precision);
    // x rounded half away from zero to precision decimals, printed without exponent,
    // trailing zeros and a leading "0" before the point ("-0.25" -> "-.25"); zero is "0".
    static std::string formatNumber(double x, int precision);
    // The same text, made in `buffer` (kNumberTextMax bytes) and returned as a view into
    // it, with whether it has a decimal point. A view of up to 32 characters has 32
    // bytes of the buffer from its start, so that it can be copied as one block.
    static constexpr std::size_t kNumberTextMax = 400;
    static std::string_view writeNumber(double x, int precision, char* buffer, bool& point);
    // The text writeNumber gives a number that rounds to ±n / 10^precision, n a whole
    // number below 9e15 (0 is "0"), made the same way.
    static std::string_view writeScaled(std::uint64_t n, bool negative, int precision, char* buffer, bool& point);
    // What comes before a number in a list: a number (with or without a point) or not.
    struct Separation {
        bool afterNumber = false;
        bool afterNumberHasPoint = false;
    };
    // writeScaled's text written at `out`, after a space when it would otherwise read as
    // part of the number before; returns the end, or nullptr (nothing written) unless its
    // whole part is below 100. Writes up to 16 bytes from `out`.
    static char* appendScaled(char* out, std::uint64_t n, bool negative, int precision, const Separation& separate,
                              bool& point);

private:
    int precision_;
};

} // namespace norv
