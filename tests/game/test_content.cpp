/*
 * Fills an in-memory asset store with generated pictures, tag files and placeholder sounds, so
 * that tests need no asset files on disk. The functions share no state and each adds its own group
 * of paths, so a test calls just the ones it needs, in whatever order. Only the street backgrounds
 * are given colours; for the other pictures it is the size that counts.
 */
#include "tests/game/test_content.hpp"

#include <string>

#include "tests/engine/scene/png_fixture.hpp"

namespace game::testing {

// Tags count frames from 1 and include both ends: "down" from 29 to 41 is 13 frames and ends on
// the strip's last one, since 7872 / 192 = 41. A change to the width has to go with a change to
// the tags.
void addHeroine(MemoryAssets& content, bool withTagFile) {
    content.addPicture("/assets/character/gal/main.png", 7872, 96);
    content.addPicture("/assets/character/gal/face.png", 100, 100);
    if (withTagFile) {
        content.add("/assets/character/gal/main.json", R"({
            "fps": 6.0, "size_x": 192, "size_y": 96,
            "tags": [
                {"name": "walking_ahead", "from": 1, "to": 4},
                {"name": "idle", "from": 5, "to": 8},
                {"name": "attack_idle", "from": 9, "to": 12},
                {"name": "attack", "from": 13, "to": 28},
                {"name": "down", "from": 29, "to": 41}
            ]})");
    }
}

// The tags cover 22 frames whatever `frames` is, so a smaller count leaves "down" (15 to 22)
// reaching past the end of the picture. Kind 3 with the default count gives enemy3/main.png, 22 ×
// 192 = 4224 wide.
void addEnemy(MemoryAssets& content, int kind, int frames) {
    const std::string folder = "/assets/character/enemy" + std::to_string(kind) + "/";
    content.addPicture(folder + "main.png", frames * 192, 96);
    content.add(folder + "main.json", R"({
        "fps": 6.0,
        "tags": [
            {"name": "idle", "from": 1, "to": 4},
            {"name": "walking_right", "from": 5, "to": 8},
            {"name": "attack", "from": 9, "to": 14},
            {"name": "down", "from": 15, "to": 22}
        ]})");
}

void addBackgrounds(MemoryAssets& content) {
    using engine::testing::makePng;
    // The inner lambda copies `color`, because the parameter is gone by the time makePng asks for
    // pixels.
    const auto solid = [](std::uint32_t color) {
        return [color](int, int) { return 0xFF000000 | color; };
    };
    // The row number fits in the low 16 bits, below the red byte: row 300 is 0x12C, which gives
    // 0xFF40012C, so green 1 and blue 0x2C.
    content.add("/assets/background/main_stage.png",
                makePng(240, 507, [](int, int y) { return 0xFF400000 | std::uint32_t(y); }));
    content.add("/assets/background/idle.png", makePng(240, 193, solid(IDLE_PICTURE_COLOR)));
    content.add("/assets/background/battle_stage1.png",
                makePng(240, 193, solid(BATTLE_PICTURE_COLORS[0])));
    content.add("/assets/background/battle_stage2.png",
                makePng(240, 193, solid(BATTLE_PICTURE_COLORS[1])));
}

void addRoom(MemoryAssets& content) {
    content.addPicture("/assets/room/background.png", 240, 193);
    content.addPicture("/assets/room/main.png", 37 * 240, 192);
    struct ItemFile {
        const char* id;
        int width;
        int height;
    };
    for (const ItemFile item :
         {ItemFile{"power_cell", 30, 16}, ItemFile{"radio", 50, 48}, ItemFile{"pc", 65, 64},
          ItemFile{"doll", 50, 59}, ItemFile{"figure", 30, 54}, ItemFile{"skateboard", 70, 22}}) {
        content.addPicture(std::string("/assets/items/") + item.id + ".png", item.width,
                           item.height);
    }
}

void addSounds(MemoryAssets& content) {
    for (const char* path :
         {"/assets/sound/rain.mp3", "/assets/sound/rain_idle.mp3", "/assets/sound/roof.mp3",
          "/assets/sound/rain_room.mp3", "/assets/sound/get_coins.mp3",
          "/assets/sound/lose_coins.mp3", "/assets/sound/Keyboard_typing.mp3",
          "/assets/sound/swing_sword.mp3", "/assets/radio/radio_noise.mp3", "/assets/radio/bgm.mp3",
          "/assets/radio/bgm2.mp3", "/assets/radio/bgm3.mp3"}) {
        // The bytes are plain text, so they suit only code that does not decode them.
        content.add(path, "MP3 frames");
    }
}

void addShop(MemoryAssets& content) {
    content.addPicture("/assets/shop/background.png", 240, 193);
    content.addPicture("/assets/shop/face.png", 100, 100);
}

}  // namespace game::testing
