/*
 * Collects the finished pictures into one list by asking each art class for its canvas and pairing
 * it with an output path. Animated pictures also carry a strip layout. The order of the add calls
 * is the order of the result.
 */
#include "tools/assetgen/picture_set.hpp"

#include <string>

#include "tools/assetgen/backdrop_art.hpp"
#include "tools/assetgen/enemy_art.hpp"
#include "tools/assetgen/face_art.hpp"
#include "tools/assetgen/heroine_art.hpp"
#include "tools/assetgen/icon_art.hpp"
#include "tools/assetgen/item_art.hpp"
#include "tools/assetgen/room_art.hpp"
#include "tools/assetgen/shop_art.hpp"
#include "tools/assetgen/street_art.hpp"

namespace assetgen {

std::vector<Picture> PictureSet::build() {
    std::vector<Picture> set;
    // Still pictures leave out the third argument and get an empty strip. The parameters are taken
    // by value and moved on, so the pixel buffers need not be copied again here.
    auto add = [&set](std::string path, Canvas canvas, std::optional<StripLayout> strip = {}) {
        set.push_back({std::move(path), std::move(canvas), std::move(strip)});
    };
    add("background/cover.png", BackdropArt::cover());
    add("background/main_stage.png", StreetArt::tile());
    add("background/idle.png", BackdropArt::rooftop());
    add("background/battle_stage1.png", BackdropArt::alley());
    add("background/battle_stage2.png", BackdropArt::arcade());
    add("character/gal/main.png", HeroineArt::strip(), HeroineArt::layout());
    add("character/gal/face.png", FaceArt::heroine());
    // Kinds count from 1, which gives the folders enemy1, enemy2 and so on.
    for (int kind = 1; kind <= EnemyArt::KINDS; ++kind) {
        const std::string folder = "character/enemy" + std::to_string(kind) + "/";
        // One object supplies both the strip and its layout, so the two describe the same enemy.
        const EnemyArt enemy(kind);
        add(folder + "main.png", enemy.strip(), enemy.layout());
        add(folder + "face.png", FaceArt::enemy(kind));
    }
    add("room/background.png", RoomArt::background());
    add("room/main.png", RoomArt::strip(), RoomArt::layout());
    add("shop/background.png", ShopArt::background());
    add("shop/face.png", FaceArt::shopkeeper());
    add("items/power_cell.png", ItemArt::powerCell());
    add("items/radio.png", ItemArt::radio());
    add("items/pc.png", ItemArt::pc());
    add("items/doll.png", ItemArt::doll());
    add("items/figure.png", ItemArt::figure());
    add("items/skateboard.png", ItemArt::skateboard());
    add("icons/room_icon.png", RoomArt::icon());
    add("icons/32x32.png", IconArt::app(32));
    add("icons/128x128.png", IconArt::app(128));
    // The @2x name means double pixel density, hence 256 pixels.
    add("icons/128x128@2x.png", IconArt::app(256));
    return set;
}

}  // namespace assetgen
