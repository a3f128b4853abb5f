/*
 * Keeps test files Brotli-packed in memory and presents them as an engine asset table. `add` packs
 * a body and stores it, and `table` builds entries over the stored files once and hands out the
 * same table until the next `add`. That `add` destroys the table, so a reference taken earlier
 * must not be used after it.
 */
#include "tests/game/memory_assets.hpp"

#include <brotli/encode.h>

#include <cstdint>

#include "tests/engine/scene/png_fixture.hpp"

namespace game::testing {

MemoryAssets::MemoryAssets() {
    add("/index.html", "<!DOCTYPE html><html></html>");
}

MemoryAssets& MemoryAssets::add(const std::string& path, std::string_view body) {
    std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    // Holds the buffer's capacity going in and the packed length coming out, which is what the
    // string is then cut to.
    std::size_t packedSize = packed.size();
    BrotliEncoderCompress(BROTLI_MIN_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          body.size(), reinterpret_cast<const std::uint8_t*>(body.data()),
                          &packedSize, reinterpret_cast<std::uint8_t*>(packed.data()));
    packed.resize(packedSize);
    files.push_back(File{path, std::move(packed), body.size()});
    built.reset();
    return *this;
}

MemoryAssets& MemoryAssets::add(const std::string& path, const std::vector<std::byte>& body) {
    return add(path, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

MemoryAssets& MemoryAssets::addPicture(const std::string& path, int width, int height) {
    return add(path, engine::testing::makePng(width, height, [](int, int) { return 0u; }));
}

const engine::AssetTable& MemoryAssets::table() {
    if (!built) {
        entries.clear();
        for (const File& file : files) {
            // The entry points into the strings of `files`. A std::list never moves its elements,
            // so those pointers survive later additions.
            entries.push_back({file.path.c_str(), file.path.size(),
                               reinterpret_cast<const std::uint8_t*>(file.packed.data()),
                               file.packed.size(), file.size});
        }
        built = std::make_unique<engine::AssetTable>(entries);
    }
    return *built;
}

}  // namespace game::testing
