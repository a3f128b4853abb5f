#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/scene/image.hpp"

namespace engine {

class AssetTable;

// The game's ways of getting content by path ("./assets/…" and "/assets/…" name the same
// file). Images are decoded once per path for the life of the process; a failed load is not
// remembered, so the next load tries again. The asynchronous forms resume on the caller's
// executor after the work, as a host request would.
class AssetLoader {
public:
    explicit AssetLoader(const AssetTable& table);
    ~AssetLoader();

    // The table's request path for a game path: "./assets/x.png" → "/assets/x.png".
    static std::string requestPath(std::string_view path);

    // A decoded image, or the reason it could not be loaded.
    Image::Decoded image(std::string_view path);
    // The file's bytes; nothing when the table has no file at that path (the start page
    // answers page requests only) or its entry is corrupt.
    std::optional<std::vector<std::byte>> file(std::string_view path) const;
    // Whether the table has a file at that path, without unpacking it.
    bool hasFile(std::string_view path) const;
    // The file parsed as JSON; nothing when it cannot be fetched or is not JSON.
    std::optional<nlohmann::json> json(std::string_view path) const;

    Task<Image::Decoded> loadImage(std::string path);
    Task<std::optional<nlohmann::json>> fetchJson(std::string path);

private:
    const AssetTable& table_;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> images_;
};

}  // namespace engine
