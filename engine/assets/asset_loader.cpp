/*
 * Turns a game path into the table's request path, looks up the entry, unpacks it and hands it out
 * as a picture, raw bytes or JSON. Decoded pictures are kept in a map under their request path;
 * bytes and JSON are unpacked again on each call. The two coroutines go once round the caller's
 * executor and then run the matching synchronous method there in one piece.
 */
#include "engine/assets/asset_loader.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_table.hpp"

namespace engine {

namespace {

// Lets the caller's executor run other work first, so that a load completes between frames
// like any other asynchronous request.
Task<void> yieldToExecutor() {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

}  // namespace

AssetLoader::AssetLoader(const AssetTable& table) : table_(table) {}

AssetLoader::~AssetLoader() = default;

std::string AssetLoader::requestPath(std::string_view path) {
    // Dropping one character removes the dot and keeps the slash. A path without "./" passes
    // unchanged, so "assets/x.png" and "/assets/x.png" reach the same entry but are cached apart.
    if (path.starts_with("./")) {
        path.remove_prefix(1);
    }
    return std::string(path);
}

Image::Decoded AssetLoader::image(std::string_view path) {
    const std::string key = requestPath(path);
    if (const auto cached = images_.find(key); cached != images_.end()) {
        return {cached->second, {}};
    }
    const AssetEntry* entry = table_.findFile(key);
    if (!entry) {
        return {nullptr, key + ": not found"};
    }
    const auto bytes = AssetTable::read(*entry);
    if (!bytes) {
        return {nullptr, "cannot read " + key};
    }
    Image::Decoded decoded = Image::decodePng(*bytes);
    if (!decoded.image) {
        decoded.error = key + ": " + decoded.error;
        return decoded;
    }
    // Reached only after a successful decode, so an error leaves no entry behind. The map and the
    // caller share the picture.
    images_.emplace(key, decoded.image);
    return decoded;
}

std::optional<std::vector<std::byte>> AssetLoader::file(std::string_view path) const {
    const AssetEntry* entry = table_.findFile(requestPath(path));
    return entry ? AssetTable::read(*entry) : std::nullopt;
}

bool AssetLoader::hasFile(std::string_view path) const {
    return table_.findFile(requestPath(path)) != nullptr;
}

std::optional<nlohmann::json> AssetLoader::json(std::string_view path) const {
    const auto bytes = file(path);
    if (!bytes) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(bytes->data());
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
    // next.
    nlohmann::json parsed = nlohmann::json::parse(text, text + bytes->size(), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

Task<Image::Decoded> AssetLoader::loadImage(std::string path) {
    co_await yieldToExecutor();
    co_return image(path);
}

Task<std::optional<nlohmann::json>> AssetLoader::fetchJson(std::string path) {
    co_await yieldToExecutor();
    co_return json(path);
}

}  // namespace engine
