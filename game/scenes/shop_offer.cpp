/*
 * Works out from an item, the money at hand and what is owned the two labels, their colours and
 * whether a purchase goes through.
 */
#include "game/scenes/shop_offer.hpp"

#include <utility>

namespace game {

ShopOffer ShopOffer::of(const CatalogueItem& item, std::int64_t money, std::int64_t ownedCount,
                        bool owned) {
    if (!item.stackable && owned) {
        return {"SOLD", GREY, "SOLD", GREY, false};
    }
    // A plain whole number, without the grouping of the status display.
    std::string price = "¥$" + std::to_string(item.price);
    if (item.stackable && ownedCount > 0) {
        price += " (x" + std::to_string(ownedCount) + ")";
    }
    // Exactly the price is enough: 100 buys an item that costs 100.
    const bool affordable = money >= item.price;
    return {std::move(price), affordable ? AFFORDABLE_COLOR : ACTIVE_COLOR, "BUY",
            affordable ? ACTIVE_COLOR : GREY, affordable};
}

}  // namespace game
