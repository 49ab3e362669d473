// credit_cards.cpp -- four credit pictures placed one after another, each held for a moment.
#include "demo/assets/asset_store.h"
#include "demo/screen/screen.h"
#include "demo/sequences/sequences.h"

#include <cstring>

namespace {

struct CreditCard {
    uint32_t picture;
    uint32_t column; // top-left corner on screen
    uint32_t row;
    uint32_t holdMs; // after the card's frame
};

constexpr CreditCard creditCardTable[4] = {
    {16, 64, 11, 143},
    {17, 0, 41, 143},
    {18, 141, 89, 214},
    {19, 0, 135, 143},
};

} // namespace

void creditCards()
{
    for (const CreditCard& card : creditCardTable) {
        const AssetPicture& layout = assetPictures[card.picture];
        // Drawn over what the back buffer holds: the cards accumulate on the caller's background.
        for (uint32_t y = 0; y < layout.height; ++y)
            std::memcpy(backBuffer + (card.row + y) * kVgaWidth + card.column,
                        assetStore + layout.offset + y * layout.width, layout.width);
        presentAndWait();
        holdMs(card.holdMs);
    }
}
