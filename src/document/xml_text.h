#pragma once
// Small pieces of XML reading that the document engine's parsers share.

#include <expat.h>

#include <array>
#include <string_view>
#include <vector>

namespace norv {

// True for the four characters XML counts as white space.
inline bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text without XML white space at either end.
inline std::string_view trimXmlSpace(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The words of a list that XML white space separates ("a  b" gives "a" and "b"), in order,
// each a view into the text.
inline std::vector<std::string_view> xmlSpaceWords(std::string_view text)
{
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < text.size();) {
        if (isXmlSpace(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isXmlSpace(text[end]))
            ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// Frees an expat parser held by a std::unique_ptr.
struct ExpatDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

// Index of a name in a fixed list of names, or -1. Runs for every attribute of every parsed
// element, so a name is compared only with the few listed names that share its first byte.
class NameRanks {
public:
    // The list must outlive this object and hold no empty name.
    explicit NameRanks(const std::vector<std::string_view>& names) : names_(names)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (static_cast<unsigned char>(names[i][0]) < buckets_.size())
                buckets_[static_cast<unsigned char>(names[i][0])].push_back(static_cast<int>(i));
    }

    // The name's index in the list, or -1 when it is not listed.
    int rank(std::string_view name) const
    {
        if (name.empty() || static_cast<unsigned char>(name[0]) >= buckets_.size())
            return -1;
        for (int i : buckets_[static_cast<unsigned char>(name[0])])
            if (names_[static_cast<std::size_t>(i)] == name)
                return i;
        return -1;
    }

private:
    const std::vector<std::string_view>& names_;
    std::array<std::vector<int>, 128> buckets_;
};

// Index of a name among Owner::preferredNames(), or -1.
template <class Owner>
int preferredRank(std::string_view name)
{
    static const NameRanks ranks(Owner::preferredNames());
    return ranks.rank(name);
}

} // namespace norv
