#pragma once
// One palette change asked for by the assistant's recolour tool. The record belongs to the
// assistant engine; it lives here, beside the model that applies it, until that engine exists.
#include <QString>

#include <optional>

namespace norv {

struct PaletteMutation {
    QString sourceHex;                // colour of a palette entry; matched lower-cased
    std::optional<QString> targetHex; // the new target as given; none clears the mapping
    std::optional<QString> tokenName; // none or empty leaves the entry's name alone

    bool operator==(const PaletteMutation&) const = default;
};

} // namespace norv
