#pragma once

#include <cstdint>
#include <string>

#include "game/item_catalogue.hpp"

namespace game {

// What the shop's carousel shows for one item and whether BUY takes it now, worked out from
// the saved money and what is already owned. No drawing: the scene paints what this says, and
// a purchase asks the same question before it spends anything.
struct ShopOffer {
    static constexpr std::uint32_t AFFORDABLE_COLOR = 0xFFFF00;
    static constexpr std::uint32_t ACTIVE_COLOR = 0xFF0000;
    static constexpr std::uint32_t GREY = 0x888888;

    std::string priceText;
    std::uint32_t priceColor;
    std::string buyLabel;
    std::uint32_t buyLabelColor;
    bool buyable;

    // `ownedCount` is the saved count of a stackable item; `owned` whether a one-off item is
    // among the purchased ones.
    static ShopOffer of(const CatalogueItem& item, std::int64_t money, std::int64_t ownedCount,
                        bool owned);
};

}  // namespace game
