/*
 * Edits the bytes of a finished one-page PDF through plain text searches, without building an
 * object tree. One function overwrites the numbers in the page boxes where they stand; the other
 * reads the page's drawing operators, works out where the drawing really lies, and appends
 * replacement objects that scale it onto the page. Both gather and check everything first and
 * change the string only as their last step, which is how a refusal leaves it untouched. The small
 * parsers between them return an empty result for text they do not understand, and the callers
 * turn that into false.
 */
#include "export/pdf_page_box.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace norv {
namespace {

// Where one box array sits in the file. The positions stay valid while several boxes are
// rewritten, because each replacement has the length of what it replaces.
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
        // One token that is not a number discards the whole list, so the caller's test for four
        // values refuses the box.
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
    // Every occurrence of both keys is collected before anything is written, since a bad box found
    // late must still leave the earlier ones as they were.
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
    // A crop box alone is not enough: without a media box the page size would not have been set.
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
        // Spaces fill the rest of the array. For a 256 pt page, "0 0 256.08 256.08" has 17
        // characters and "0 0 256 256" has 11, so 6 spaces follow and the closing bracket keeps
        // its place.
        pdf.replace(box.open + 1, room, text + std::string(room - text.size(), ' '));
    }
    return true;
}

namespace {

// Characters that end a name or number here, so that keys and references written without spaces,
// as in "/Root 5 0 R/Info", are still split correctly.
bool isDelimiter(char c)
{
    return isSpace(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')';
}

// The integer that follows a key, or nothing when the key is absent or no integer comes after it.
std::optional<long> integerAfter(std::string_view text, std::string_view key)
{
    std::size_t at = text.find(key);
    // A longer name that merely begins with the key is passed over: looking for /Length does not
    // stop at /Length1.
    while (at != std::string_view::npos && at + key.size() < text.size() && !isDelimiter(text[at + key.size()]))
        at = text.find(key, at + 1);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && isSpace(text[i]))
        ++i;
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + i)
        return std::nullopt;
    return value;
}

// "K G R" reference after key, as its text ("5 0 R"), when the value is one.
std::optional<std::string> referenceAfter(std::string_view text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const std::size_t start = i;
    int parts = 0;
    // Walks over three parts divided by white space, so "5 0 R>>" ends at the first angle bracket.
    // A delimiter where a part should start, such as the bracket of an array, means the value is
    // not a single reference.
    while (i < text.size() && parts < 3) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        const std::size_t part = i;
        while (i < text.size() && !isDelimiter(text[i]))
            ++i;
        if (i == part)
            return std::nullopt;
        ++parts;
    }
    // The text is returned exactly as it stands in the file, spacing included, because the caller
    // searches the page for it again to replace it.
    const std::string ref(text.substr(start, i - start));
    if (ref.empty() || ref.back() != 'R')
        return std::nullopt;
    return ref;
}

// The text of object `number` from "N 0 obj" to before "endobj", and where it starts.
std::optional<std::pair<std::size_t, std::string_view>> object(std::string_view pdf, long number)
{
    const std::string head = std::to_string(number) + " 0 obj";
    for (std::size_t at = pdf.find(head); at != std::string_view::npos; at = pdf.find(head, at + 1)) {
        // The number must start after white space, otherwise a search for object 2 would match
        // inside "12 0 obj".
        if (at > 0 && !isSpace(pdf[at - 1]))
            continue;
        const std::size_t end = pdf.find("endobj", at);
        if (end == std::string_view::npos)
            return std::nullopt;
        return std::make_pair(at, pdf.substr(at + head.size(), end - at - head.size()));
    }
    return std::nullopt;
}

// Unpacks a zlib stream in pieces of 16 KiB and returns the whole text, or nothing when the data
// is damaged or ends early.
std::optional<std::string> inflated(std::string_view data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    std::string out;
    std::array<char, 16384> buffer;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        // Only the part of the buffer that zlib filled is kept; avail_out is what it left unused.
        out.append(buffer.data(), buffer.size() - z.avail_out);
        if (out.size() > (std::size_t{256} << 20))
            return std::nullopt; // no page of an icon holds this much
    }
    inflateEnd(&z);
    // Input that runs out before the end marker stops the loop with Z_BUF_ERROR, so a shortened
    // stream is refused and its partial text dropped.
    if (status != Z_OK && status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Writes a number for a content stream, in fixed notation because PDF has no exponent form, with
// at most six decimals.
std::string number(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Zeros are trimmed only while there is a decimal point: 24.240000 becomes 24.24 and
    // 100.000000 becomes 100, not 1.
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        const bool dot = text.back() == '.';
        text.pop_back();
        if (dot)
            break;
    }
    // A zero offset multiplied by a negative scale arrives as -0.000000 and is trimmed to "-0",
    // which is written as plain 0.
    return text == "-0" || text.empty() ? "0" : text;
}

// One cross-reference entry for an object in use. The format demands exactly 20 bytes, line end
// included, because readers find entries by multiplication: offset 1234 gives "0000001234 00000 n"
// plus a space and a newline.
std::string padded(std::size_t offset)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%010zu 00000 n \n", offset);
    return buffer;
}

} // namespace

bool fitPDFDrawingToPage(std::string& pdf, int width, int height)
{
    // This view, and the page, trailer and content views cut from it, point into the string's own
    // memory, so the string must not change until the update is complete.
    const std::string_view text(pdf);
    // The trailer: its size, root, info and the cross-reference table it ends.
    const std::size_t startxref = text.rfind("startxref");
    const std::size_t trailerAt = text.rfind("trailer");
    // The last of each keyword is taken, as the newest trailer stands at the end of the file. A
    // file without a plain trailer before its startxref is refused.
    if (startxref == std::string_view::npos || trailerAt == std::string_view::npos || trailerAt > startxref)
        return false;
    const std::string_view trailer = text.substr(trailerAt, startxref - trailerAt);
    const std::optional<long> size = integerAfter(trailer, "/Size");
    const std::optional<long> previous = integerAfter(text.substr(startxref), "startxref");
    const std::optional<std::string> root = referenceAfter(trailer, "/Root");
    const std::optional<std::string> info = referenceAfter(trailer, "/Info");
    // The document information is optional and is simply carried over when present; the other
    // three are needed to write a valid update.
    if (!size || !previous || !root)
        return false;

    // The one page and its one content stream.
    std::optional<long> pageNumber;
    for (std::size_t at = text.find("/Type /Page"); at != std::string_view::npos; at = text.find("/Type /Page", at + 1)) {
        if (at + 11 < text.size() && !isDelimiter(text[at + 11]))
            continue; // "/Pages"
        if (pageNumber)
            return false; // more than one page
        // The page's number is read backwards from the nearest object header before the type
        // entry: from " 0 obj" the digits are walked to their start.
        const std::size_t obj = text.rfind(" 0 obj", at);
        if (obj == std::string_view::npos)
            return false;
        std::size_t start = obj;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
            --start;
        long value = 0;
        if (std::from_chars(text.data() + start, text.data() + obj, value).ec != std::errc())
            return false;
        pageNumber = value;
    }
    if (!pageNumber)
        return false;
    const auto page = object(text, *pageNumber);
    if (!page)
        return false;
    const std::optional<std::string> contents = referenceAfter(page->second, "/Contents");
    if (!contents)
        return false;
    long contentNumber = 0;
    if (std::from_chars(contents->data(), contents->data() + contents->size(), contentNumber).ec != std::errc())
        return false;
    const auto content = object(text, contentNumber);
    if (!content)
        return false;
    const std::string_view body = content->second;
    const std::optional<long> length = integerAfter(body, "/Length");
    std::size_t data = body.find("stream");
    if (!length || data == std::string_view::npos || *length < 0)
        return false;
    // The keyword stream is six characters long, and the line end after it is not part of the
    // data, whether it is a newline alone or a carriage return and newline.
    data += 6;
    if (data < body.size() && body[data] == '\r')
        ++data;
    if (data < body.size() && body[data] == '\n')
        ++data;
    // The declared length is checked against the object's text, since substr would otherwise
    // quietly return less.
    if (data + static_cast<std::size_t>(*length) > body.size())
        return false;
    const std::string_view stream = body.substr(data, static_cast<std::size_t>(*length));
    // The filter is looked for only ahead of the data, where packed bytes cannot be mistaken for
    // its name.
    const bool flate = body.substr(0, data).find("/FlateDecode") != std::string_view::npos;
    std::optional<std::string> operators = flate ? inflated(stream) : std::optional<std::string>(std::string(stream));
    if (!operators)
        return false;

    // The page's transform first ("a 0 0 d e f cm"), then groups ("q … Q"), each clipped
    // to the drawing's viewport or to a box of its own ("x y w h re W n"): the largest
    // clip of a group at the top is the drawing's box.
    std::vector<std::string_view> tokens;
    // Splits the operators at white space. The tokens are views into the unpacked text, which
    // therefore has to outlive them unchanged.
    for (std::size_t i = 0; i < operators->size();) {
        while (i < operators->size() && isSpace((*operators)[i]))
            ++i;
        std::size_t j = i;
        while (j < operators->size() && !isSpace((*operators)[j]))
            ++j;
        if (j > i)
            tokens.emplace_back(operators->data() + i, j - i);
        i = j;
    }
    const auto read = [&](std::size_t k, double& value) {
        const std::string_view t = tokens[k];
        return std::from_chars(t.data(), t.data() + t.size(), value).ec == std::errc();
    };
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    // The size test comes first so that the reads stay in range. With b and c zero there is no
    // turn or skew, and two opposite corners are enough to map a box; a zero a or d would flatten
    // it.
    if (tokens.size() < 7 || tokens[6] != "cm" || !read(0, a) || !read(1, b) || !read(2, c) || !read(3, d) ||
        !read(4, e) || !read(5, f) || b != 0 || c != 0 || a == 0 || d == 0)
        return false;
    double left = 0, right = 0, bottom = 0, top = 0, largest = 0;
    // Counts open q groups, so that clips nested deeper inside the drawing are not taken for its
    // outline.
    int depth = 0;
    for (std::size_t k = 7; k < tokens.size(); ++k) {
        if (tokens[k] == "q") {
            ++depth;
        } else if (tokens[k] == "Q") {
            --depth;
        } else if (depth == 1 && tokens[k] == "re" && k >= 4 && k + 2 < tokens.size() &&
                   (tokens[k + 1] == "W" || tokens[k + 1] == "W*") && tokens[k + 2] == "n") {
            double x = 0, y = 0, w = 0, h = 0;
            if (!read(k - 4, x) || !read(k - 3, y) || !read(k - 2, w) || !read(k - 1, h))
                continue;
            // With a 0.24, e 0 and w 101, x runs from 0 to 24.24. With d -0.24, f 24.24 and h 101,
            // y runs from 24.24 down to 0.
            const double x0 = a * x + e, x1 = a * (x + w) + e, y0 = d * y + f, y1 = d * (y + h) + f;
            if (std::abs((x1 - x0) * (y1 - y0)) > largest) {
                largest = std::abs((x1 - x0) * (y1 - y0));
                // A negative scale swaps the ends, as in a page drawn from the top down, so the
                // corners are put in order before they are stored.
                left = std::min(x0, x1), right = std::max(x0, x1);
                bottom = std::min(y0, y1), top = std::max(y0, y1);
            }
        }
    }
    // Only the drawing's own viewport, a fraction of a point off the page, is mapped: a
    // page whose clips are all of something else (a picture's, a shape's) is left as it is.
    constexpr double kLayoutSlack = 1;
    // A 24.24 pt box asked for as 24 pt is 0.24 off and passes. Refusing an area of zero also
    // keeps the divisions below from dividing by zero.
    if (largest <= 0 || std::abs(left) > kLayoutSlack || std::abs(bottom) > kLayoutSlack ||
        std::abs(right - left - width) > kLayoutSlack || std::abs(top - bottom - height) > kLayoutSlack)
        return false;
    // For 24 pt out of 24.24 the scale is about 0.990099.
    const double sx = width / (right - left), sy = height / (top - bottom);

    // The update: the transform before the content, its end after, and the page again
    // with the three as its content.
    const std::string before = "q " + number(sx) + " 0 0 " + number(sy) + " " + number(-sx * left) + " " +
                               number(-sy * bottom) + " cm\n";
    const std::string after = "Q\n";
    std::string pageText(page->second);
    // The search starts at the key so that the same reference under an earlier key is not
    // replaced. With /Size 12 and content "5 0 R" the value becomes "[12 0 R 5 0 R 13 0 R]", whose
    // streams a reader runs in that order as one.
    const std::size_t ref = pageText.find(*contents, pageText.find("/Contents"));
    pageText.replace(ref, contents->size(),
                     "[" + std::to_string(*size) + " 0 R " + *contents + " " + std::to_string(*size + 1) + " 0 R]");

    // The first new object has to start on a line of its own.
    std::string update = pdf.back() == '\n' ? "" : "\n";
    const auto append = [&](long objectNumber, const std::string& objectBody) {
        // Offsets count from the start of the final file, so the old size is added to what the
        // update holds so far. It must be taken before the object is appended.
        const std::size_t offset = pdf.size() + update.size();
        update += std::to_string(objectNumber) + " 0 obj" + objectBody + "endobj\n";
        return offset;
    };
    const auto streamObject = [](const std::string& ops) {
        // The length counts the operators with their closing newline: "Q\n" is 2 bytes.
        return "\n<</Length " + std::to_string(ops.size()) + ">> stream\n" + ops + "endstream\n";
    };
    // The page keeps its number, so its new entry overrides the old one. The two streams take the
    // first free numbers, since /Size is one more than the highest number in use.
    const std::size_t pageOffset = append(*pageNumber, pageText);
    const std::size_t beforeOffset = append(*size, streamObject(before));
    const std::size_t afterOffset = append(*size + 1, streamObject(after));
    const std::size_t xref = pdf.size() + update.size();
    // The table has two sections, one entry for the page and two for the new streams. Objects not
    // listed here are found through /Prev, which holds the offset of the previous table, and /Size
    // grows by the two added objects.
    update += "xref\n" + std::to_string(*pageNumber) + " 1\n" + padded(pageOffset) + std::to_string(*size) + " 2\n" +
              padded(beforeOffset) + padded(afterOffset) + "trailer\n<</Size " + std::to_string(*size + 2) +
              "\n/Root " + *root + (info ? "\n/Info " + *info : std::string()) + "\n/Prev " +
              std::to_string(*previous) + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // The only change to the file; the views into it must not be used after this.
    pdf += update;
    return true;
}

} // namespace norv
