/*
 * Builds the whole project document in memory from a strip's layout and then writes it as
 * tab-indented JSON. Only the frame size, the frame count and the tags come from the layout; the
 * remaining fields are constants or derived from the size. The ordered JSON type keeps the keys in
 * the order written here.
 */
#include "tools/assetgen/tag_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace assetgen {

void TagFile::write(const StripLayout& layout, const std::filesystem::path& path) {
    using Json = nlohmann::ordered_json;
    static constexpr const char* TAG_COLORS[] = {"ff0000ff", "ff2a9aff", "2af0ffff", "ffb020ff",
                                                 "aaff00ff"};
    Json tags = Json::array();
    for (size_t i = 0; i < layout.tags.size(); ++i) {
        const Tag& t = layout.tags[i];
        tags.push_back({{"name", t.name},
                        {"color", TAG_COLORS[i % std::size(TAG_COLORS)]},
                        {"from", t.from},
                        {"to", t.to},
                        {"user_data", ""}});
    }
    // The entries are identical; their number has to match the strip's frame count.
    Json frames = Json::array();
    for (int i = 0; i < layout.frames; ++i) {
        frames.push_back(
            {{"cels", Json::array({{{"opacity", 1.0}, {"z_index", 0}}})}, {"duration", 1.0}});
    }
    Json doc = {{"pxo_version", 3},
                {"size_x", layout.frameWidth},
                {"size_y", layout.frameHeight},
                {"fps", 6.0},
                {"tags", tags},
                {"frames", frames},
                {"layers", Json::array({{{"name", "Layer 1"},
                                         {"visible", true},
                                         {"locked", false},
                                         {"opacity", 1.0},
                                         {"blend_mode", 0}}})},
                {"current_layer", 0},
                {"guides", Json::array()},
                {"symmetry_points", Json::array({layout.frameWidth / 2, layout.frameHeight / 2})},
                {"brushes", Json::array()},
                {"palette_name", "Neon Night"},
                {"user_data", ""}};

    // A bare file name has no parent folder, so there is nothing to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream file(path);
    file << doc.dump(1, '\t') << '\n';
    // Tested after the write, this catches a failed open as well, because output to an unopened
    // stream leaves it failed.
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace assetgen
