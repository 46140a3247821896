#pragma once
// The palette side of an assistant turn as plain functions: finding the rows the
// assistant's mutations name and the one-line report of the turn.
#include <QString>

#include <cstddef>
#include <vector>

#include "model/palette_logic.h"
#include "assistant/engine/dispatcher.h"
#include "model/value_types.h"

namespace norv::AITurnLogic {

// Applies the mutations in order to the row whose source or group member is the
// mutation's colour (lower-cased; a later row wins a shared colour): the target as given
// (none clears it), and a non-empty token name on the row and in `tokens` under the
// mutation's lower-cased colour. True when at least one mutation found its row.
bool applyPaletteMutations(std::vector<PaletteEntry>& entries, const std::vector<PaletteMutation>& mutations,
                           TokenNameMap& tokens);

// "AI · " + "N palette entries" (or "1 palette entry"; nothing without mutations), " · "
// between the parts, and "document" when the turn brought a document.
QString toast(std::size_t mutationCount, bool documentPart);

} // namespace norv::AITurnLogic
