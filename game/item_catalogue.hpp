#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace game {

// Where a bought item stands in the room: its top-left corner, the size it is drawn at, and
// its stacking order among the items (higher drawn later).
struct RoomDisplay {
    double x;
    double y;
    double width;
    double height;
    int z;
};

// One thing the shop sells. A stackable item is counted in the save data's quantities and can
// be bought again; any other is bought once and then listed among the purchased items.
struct CatalogueItem {
    std::string_view id;
    std::string_view name;
    std::int64_t price;
    std::string_view sprite;
    bool stackable;
    RoomDisplay roomDisplay;
};

// In the shop carousel's order.
inline constexpr std::array<CatalogueItem, 6> ITEM_CATALOGUE{{
    {"power_cell",
     "Power Cell",
     500,
     "./assets/items/power_cell.png",
     true,
     {68, 116, 18, 12, 100}},
    {"radio", "Radio", 1000, "./assets/items/radio.png", false, {76, 98, 29, 28, 0}},
    {"pc", "PC", 250000, "./assets/items/pc.png", false, {22, 89, 38, 38, 0}},
    {"doll", "Doll", 300, "./assets/items/doll.png", false, {185, 115, 25, 30, 0}},
    {"figure", "Figure", 1000, "./assets/items/figure.png", false, {57, 95, 19, 33, 90}},
    {"skateboard",
     "Skateboard",
     3000,
     "./assets/items/skateboard.png",
     false,
     {49, 168, 53, 17, 0}},
}};

}  // namespace game
