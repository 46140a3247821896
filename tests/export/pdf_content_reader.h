#pragma once
// Reads where a one-page PDF puts its drawing, as a viewer would: the newest version of the
// page object (incremental updates included), its content streams in order (inflated when
// compressed), and the transforms in effect at each clip rectangle; the largest is the
// drawing's viewport, which the engine clips to. Independent of the code that writes the PDF.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv::test {

struct PDFBox {
    double left = 0, bottom = 0, right = 0, top = 0;
};

namespace pdf_detail {

inline bool space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The newest "N 0 obj … endobj" body of object n.
inline std::optional<std::string_view> newestObject(std::string_view pdf, long n)
{
    const std::string head = std::to_string(n) + " 0 obj";
    std::size_t found = std::string_view::npos;
    for (std::size_t at = pdf.find(head); at != std::string_view::npos; at = pdf.find(head, at + 1))
        if (at == 0 || space(pdf[at - 1]))
            found = at;
    if (found == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = pdf.find("endobj", found);
    return pdf.substr(found + head.size(), end - found - head.size());
}

inline std::string streamOf(std::string_view object)
{
    std::size_t data = object.find("stream");
    const std::size_t end = object.rfind("endstream");
    if (data == std::string_view::npos || end == std::string_view::npos)
        return {};
    data += 6;
    while (data < object.size() && (object[data] == '\r' || object[data] == '\n'))
        ++data;
    std::string_view raw = object.substr(data, end - data);
    if (object.substr(0, data).find("/FlateDecode") == std::string_view::npos)
        return std::string(raw);
    std::string out(raw.size() * 20 + 65536, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    // A stream may end with a line break before "endstream": inflate ignores it.
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(size);
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

} // namespace pdf_detail

// The page's largest clip rectangle in page coordinates, or nothing when the page cannot
// be read that way.
inline std::optional<PDFBox> largestClipOnPage(std::string_view pdf)
{
    using namespace pdf_detail;
    // The page: the object whose newest version says "/Type /Page".
    std::optional<long> page;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string_view::npos; at = pdf.find("/Type /Page", at + 1)) {
        if (at + 11 < pdf.size() && std::isalpha(static_cast<unsigned char>(pdf[at + 11])))
            continue;
        std::size_t obj = pdf.rfind(" 0 obj", at), start = obj;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(pdf[start - 1])))
            --start;
        long n = 0;
        std::from_chars(pdf.data() + start, pdf.data() + obj, n);
        page = n;
    }
    if (!page)
        return std::nullopt;
    const auto pageObject = newestObject(pdf, *page);
    if (!pageObject)
        return std::nullopt;
    std::size_t at = pageObject->find("/Contents");
    if (at == std::string_view::npos)
        return std::nullopt;
    at += 9;
    std::vector<long> refs;
    const std::size_t end = (*pageObject)[pageObject->find_first_not_of(" \n\r\t", at)] == '['
                                ? pageObject->find(']', at)
                                : pageObject->find('R', at);
    std::string_view list = pageObject->substr(at, end - at);
    for (std::size_t i = 0; i < list.size();) {
        while (i < list.size() && !std::isdigit(static_cast<unsigned char>(list[i])))
            ++i;
        long n = 0;
        const auto [next, ec] = std::from_chars(list.data() + i, list.data() + list.size(), n);
        if (ec != std::errc())
            break;
        refs.push_back(n);
        i = static_cast<std::size_t>(next - list.data());
        // Skip the generation number and the R.
        while (i < list.size() && list[i] != 'R')
            ++i;
        ++i;
    }
    std::string content;
    for (long ref : refs)
        if (auto object = newestObject(pdf, ref))
            content += streamOf(*object) + "\n";

    // Follow q, Q and cm to the first "x y w h re W n".
    using Matrix = std::array<double, 6>;
    Matrix ctm{1, 0, 0, 1, 0, 0};
    std::vector<Matrix> saved;
    std::vector<double> operands;
    std::array<double, 4> rect{};
    bool haveRect = false;
    std::optional<PDFBox> largest;
    const auto area = [](const PDFBox& b) { return (b.right - b.left) * (b.top - b.bottom); };
    std::size_t i = 0;
    while (i < content.size()) {
        while (i < content.size() && space(content[i]))
            ++i;
        std::size_t j = i;
        while (j < content.size() && !space(content[j]))
            ++j;
        const std::string_view token(content.data() + i, j - i);
        i = j;
        if (token.empty())
            break;
        double value = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc() &&
            token.find_first_not_of("+-.0123456789") == std::string_view::npos) {
            operands.push_back(value);
            continue;
        }
        if (token == "q") {
            saved.push_back(ctm);
        } else if (token == "Q" && !saved.empty()) {
            ctm = saved.back();
            saved.pop_back();
        } else if (token == "cm" && operands.size() >= 6) {
            const double* m = operands.data() + operands.size() - 6;
            // The new matrix times the current one.
            ctm = Matrix{m[0] * ctm[0] + m[1] * ctm[2],        m[0] * ctm[1] + m[1] * ctm[3],
                         m[2] * ctm[0] + m[3] * ctm[2],        m[2] * ctm[1] + m[3] * ctm[3],
                         m[4] * ctm[0] + m[5] * ctm[2] + ctm[4], m[4] * ctm[1] + m[5] * ctm[3] + ctm[5]};
        } else if (token == "re" && operands.size() >= 4) {
            const double* r = operands.data() + operands.size() - 4;
            rect = {r[0], r[1], r[2], r[3]};
            haveRect = true;
        } else if ((token == "W" || token == "W*") && haveRect) {
            const auto map = [&](double x, double y) {
                return std::array<double, 2>{ctm[0] * x + ctm[2] * y + ctm[4], ctm[1] * x + ctm[3] * y + ctm[5]};
            };
            const auto p = map(rect[0], rect[1]);
            const auto q = map(rect[0] + rect[2], rect[1] + rect[3]);
            const PDFBox box{std::min(p[0], q[0]), std::min(p[1], q[1]), std::max(p[0], q[0]), std::max(p[1], q[1])};
            if (!largest || area(box) > area(*largest))
                largest = box;
            haveRect = false;
        }
        operands.clear();
    }
    return largest;
}

} // namespace norv::test
