#pragma once
// Transform lists as the optimizer reads and rounds them: the matrix a list makes, and a
// rounding judged by what it moves, since a factor's error grows with the distance of
// what it scales from the origin (content near y = 1000 under a scale rounded to five
// digits moves by a hundredth of a unit).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

struct PlanePoint {
    double x = 0, y = 0;
};

// The matrix [a c e; b d f]: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct PlaneMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // this × other: applies other first.
    PlaneMatrix times(const PlaneMatrix& other) const;
    PlanePoint apply(PlanePoint p) const;
    // None when the matrix is singular or not finite.
    std::optional<PlaneMatrix> inverse() const;
    // The largest factor by which it stretches lengths (its larger singular value).
    double stretch() const;
};

// A transform list as written: its functions ("translate", "matrix"...) and the place and
// value of each of their numbers.
class TransformList {
public:
    struct Number {
        std::size_t begin = 0, end = 0; // span in the text
        double value = 0;
    };
    struct Function {
        std::string_view name;
        std::size_t first = 0, count = 0; // its numbers
    };

    // None when the text is not a list of the six functions, each with a count of numbers
    // it takes, separated by spaces or commas (renderers then ignore the attribute).
    static std::optional<TransformList> parse(std::string_view text);

    const std::vector<Number>& numbers() const { return numbers_; }
    // The matrix of the list with these values in place of its numbers (one per number).
    PlaneMatrix matrix(std::span<const double> values) const;
    // The matrix of the list as written.
    PlaneMatrix matrix() const;

private:
    std::vector<Function> functions_;
    std::vector<Number> numbers_;
};

// The numbers of a list ("0 0 24 24", "2,0 0,2"), as far as they read.
std::vector<double> readNumberList(std::string_view text);

// `text`, a transform list, with every number rounded to the fewest decimals, from `fewest`
// up to 8, that keep each of `points` (in the coordinate system the list maps from) within
// `tolerance` of where the list as written puts it, however each number's rounding falls
// within its last decimal; a number that 8 decimals do not make shorter stays as written.
// Rounding the result again leaves it as it is. Spaces are kept as written and added only
// where two numbers would run together. None when the text does not read as a transform
// list.
std::optional<std::string> roundTransformList(std::string_view text, std::span<const PlanePoint> points,
                                              double tolerance, int fewest);

} // namespace norv
