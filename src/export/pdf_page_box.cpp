#include "export/pdf_page_box.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace norv {
namespace {

struct Box {
    std::size_t open = 0;  // index of '['
    std::size_t close = 0; // index of ']'
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The four numbers between open and close, or fewer when the array is not four numbers.
std::vector<double> numbers(std::string_view text)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i == text.size())
            break;
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (ec != std::errc() || end == text.data() + i)
            return {};
        out.push_back(value);
        i = static_cast<std::size_t>(end - text.data());
    }
    return out;
}

} // namespace

bool cutPDFPageTo(std::string& pdf, int width, int height)
{
    std::vector<Box> boxes;
    bool sawMediaBox = false;
    for (const std::string_view key : {std::string_view("/MediaBox"), std::string_view("/CropBox")}) {
        for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + key.size())) {
            std::size_t open = at + key.size();
            while (open < pdf.size() && isSpace(pdf[open]))
                ++open;
            if (open >= pdf.size() || pdf[open] != '[')
                continue; // a box given by reference: none the engine writes
            const std::size_t close = pdf.find(']', open);
            if (close == std::string::npos)
                return false;
            const std::vector<double> box = numbers(std::string_view(pdf).substr(open + 1, close - open - 1));
            if (box.size() != 4 || box[0] != 0 || box[1] != 0 || box[2] < width || box[3] < height)
                return false;
            sawMediaBox = sawMediaBox || key == "/MediaBox";
            boxes.push_back({open, close});
        }
    }
    if (!sawMediaBox)
        return false;
    const std::string text = "0 0 " + std::to_string(width) + " " + std::to_string(height);
    for (const Box& box : boxes) {
        const std::size_t room = box.close - box.open - 1;
        if (text.size() > room)
            return false; // cannot happen: the old numbers are at least as long
    }
    for (const Box& box : boxes) {
        const std::size_t room = box.close - box.open - 1;
        pdf.replace(box.open + 1, room, text + std::string(room - text.size(), ' '));
    }
    return true;
}

} // namespace norv
