// A request path looked up in the embedded content, as pages and the game's loads ask for it.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/asset_loader.hpp"
#include "engine/assets/asset_table.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/game/memory_assets.hpp"

namespace {

using fuzzing::require;

// A few files laid out as the real content is: the start page, pages in folders, a picture and
// a data file.
game::testing::MemoryAssets& content() {
    static game::testing::MemoryAssets assets = [] {
        game::testing::MemoryAssets made;
        made.add("/about.html", "<p>about</p>")
            .add("/help/index.html", "<p>help</p>")
            .add("/assets/dialogue/battle.json", R"({"dialogues": []})")
            .addPicture("/assets/room/background.png", 4, 3);
        return made;
    }();
    return assets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path = fuzzing::as_text(data, size);
    const engine::AssetTable& table = content().table();
    require(table.find(path) != nullptr, "a page request is always answered");

    const std::string key = engine::AssetTable::normalise(path);
    const engine::AssetEntry* file = table.findFile(path);
    require(!file || std::string_view(file->path) == "/" + key,
            "a file request is answered only by the file itself");

    if (file) {
        require(engine::AssetTable::read(*file).has_value(), "a file found is read whole");
    }

    // The game's loads of the same path: not found, not JSON or not a picture costs nothing.
    engine::AssetLoader loader(table);
    const std::string gamePath(path);
    static_cast<void>(loader.json(gamePath));
    static_cast<void>(loader.image(gamePath));
    return 0;
}
