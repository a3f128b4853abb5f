/*
 * Looks up packed entries by a linear scan and unpacks them with Brotli. Both lookups first bring
 * the request path to one form through normalise and then compare it with whole stored paths in
 * exact. find goes on to try page names and the start page, while findFile stops after the first
 * comparison. The table only views the entries, so they must outlive it.
 */
#include "engine/assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace engine {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes "%XX" escapes; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied as it is. "%2F" gives
        // 2 * 16 + 15 = 47, which is "/".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

AssetTable::AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

std::string AssetTable::normalise(std::string_view requestPath) {
    // This happens before decoding, so a trailing "/" written as "%2F" survives. A lone "/"
    // becomes empty and then means the start page.
    if (requestPath.ends_with('/')) {
        requestPath.remove_suffix(1);
    }
    std::string path = percentDecode(requestPath);
    if (path.empty()) {
        return "index.html";
    }
    if (path.front() == '/') {
        path.erase(0, 1);
    }
    return path;
}

const AssetEntry* AssetTable::exact(std::string_view key) const {
    const auto match = std::find_if(entries_.begin(), entries_.end(), [&](const AssetEntry& e) {
        // The stored length counts the leading "/": the key "index.html" has 10 characters and
        // matches a length of 11. Testing the length first keeps the later reads inside the stored
        // path.
        return e.pathLength == key.size() + 1 && e.path[0] == '/' &&
               std::string_view(e.path + 1, key.size()) == key;
    });
    return match == entries_.end() ? nullptr : &*match;
}

const AssetEntry* AssetTable::find(std::string_view requestPath) const {
    const std::string path = normalise(requestPath);
    // The order decides which entry wins: "about" is tried as "about", then "about.html", then
    // "about/index.html".
    for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
        if (const AssetEntry* entry = exact(candidate)) {
            return entry;
        }
    }
    return exact("index.html");
}

const AssetEntry* AssetTable::findFile(std::string_view requestPath) const {
    return exact(normalise(requestPath));
}

std::optional<std::vector<std::byte>> AssetTable::read(const AssetEntry& entry) {
    std::vector<std::byte> bytes(entry.size);
    // Goes in as the room available and comes back as the bytes written, so output shorter than
    // the entry promises is rejected as well.
    size_t size = bytes.size();
    const auto result = BrotliDecoderDecompress(entry.compressedSize, entry.compressed, &size,
                                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.size) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
