/*
 * Checks that AssetLoader decodes, caches and reports failures correctly, against a small table of
 * Brotli-packed files built in memory. The fixture packs the files, lists them as entries and puts
 * table and loader on top; each test then asks the loader by path. The last test drives the
 * coroutine loads through a GameExecutor polled by hand.
 */
#include "engine/assets/asset_loader.hpp"

#include <brotli/encode.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/asset_table.hpp"
#include "engine/async/game_executor.hpp"

namespace engine {
namespace {

// Makes a blank PNG of the given size in memory. Cairo may deliver the data in several pieces, so
// the callback appends; it captures nothing, as a C function pointer requires, and reaches the
// string through the closure argument.
std::string pngOf(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

class AssetLoaderTest : public ::testing::Test {
protected:
    AssetLoaderTest() {
        // A start page has to exist, or the tests for missing paths could not tell "not found"
        // from a fallback to it.
        add("/index.html", "<!DOCTYPE html><html></html>");
        add("/assets/strip.png", pngOf(6, 2));
        add("/assets/broken.png", "\x89PNG but not really");
        add("/assets/tags.json", R"({"fps": 6.0, "tags": []})");
        add("/assets/bad.json", R"({"fps": )");
        // Entries point into the strings of stored_, so this runs after the last add: a later one
        // could reallocate the vector and leave the pointers dangling.
        for (const auto& [path, bytes] : stored_) {
            entries_.push_back({path.c_str(), path.size(),
                                reinterpret_cast<const uint8_t*>(bytes.second.data()),
                                bytes.second.size(), bytes.first});
        }
        table_ = std::make_unique<AssetTable>(entries_);
        loader_ = std::make_unique<AssetLoader>(*table_);
    }

    void add(const std::string& path, const std::string& body) {
        std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
        // In and out: the buffer's capacity before the call, the packed length after it, to which
        // the string is then cut.
        size_t size = packed.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              body.size(), reinterpret_cast<const uint8_t*>(body.data()), &size,
                              reinterpret_cast<uint8_t*>(packed.data()));
        packed.resize(size);
        // The unpacked size is kept beside the packed bytes because the entry needs both; for
        // tags.json it is 24.
        stored_.emplace_back(path, std::pair{body.size(), packed});
    }

    // Declared in order of dependence: members are destroyed in reverse, so the loader goes before
    // the table, and the table before the entries and their bytes.
    std::vector<std::pair<std::string, std::pair<size_t, std::string>>> stored_;
    std::vector<AssetEntry> entries_;
    std::unique_ptr<AssetTable> table_;
    std::unique_ptr<AssetLoader> loader_;
};

TEST_F(AssetLoaderTest, ImageIsDecodedOncePerPathWhicheverWayItIsNamed) {
    const auto first = loader_->image("./assets/strip.png");
    ASSERT_NE(first.image, nullptr) << first.error;
    EXPECT_EQ(first.image->width(), 6);
    EXPECT_EQ(first.image->height(), 2);
    // Comparing pointers, not pixels, shows that the second request got the same decoded image.
    EXPECT_EQ(loader_->image("./assets/strip.png").image, first.image);
    EXPECT_EQ(loader_->image("/assets/strip.png").image, first.image);
}

TEST_F(AssetLoaderTest, FailedImageLoadsYieldAnErrorEveryTime) {
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"./assets/broken.png", "PNG"},
        // Not the start page that answers a page request for a missing path.
        {"./assets/missing.png", "not found"},
        {"./assets", "not found"},
    };
    for (const auto& [path, reason] : cases) {
        // The second attempt shows that a repeated request still reports the failure in full, not
        // just a null image.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto loaded = loader_->image(path);
            EXPECT_EQ(loaded.image, nullptr) << path;
            EXPECT_NE(loaded.error.find(AssetLoader::requestPath(path)), std::string::npos)
                << loaded.error;
            EXPECT_NE(loaded.error.find(reason), std::string::npos) << loaded.error;
        }
    }
}

TEST_F(AssetLoaderTest, JsonFailsForMalformedAndMissingFiles) {
    const auto tags = loader_->json("./assets/tags.json");
    ASSERT_TRUE(tags.has_value());
    EXPECT_EQ((*tags)["fps"], 6.0);
    // The file exists but its text stops after the first key, so this fails in parsing, while the
    // next one fails in lookup; both give nullopt.
    EXPECT_EQ(loader_->json("./assets/bad.json"), std::nullopt);
    EXPECT_EQ(loader_->json("./assets/missing.json"), std::nullopt);
    EXPECT_EQ(loader_->file("./assets/missing.json"), std::nullopt) << "not the start page";
}

TEST_F(AssetLoaderTest, AsynchronousLoadsCompleteOnlyWhenTheExecutorRuns) {
    GameExecutor game;
    std::shared_ptr<const Image> image;
    bool done = false;
    // The coroutine refers to the lambda's captures, so the lambda must outlive it.
    auto load = [&]() -> Task<void> {
        image = (co_await loader_->loadImage("./assets/strip.png")).image;
        const auto json = co_await loader_->fetchJson("./assets/tags.json");
        done = json.has_value();
    };
    spawn(game.executor(), load());
    // Spawning alone must not finish the loads; they need the polls below.
    EXPECT_FALSE(done);
    // The limit of ten polls makes a load that never completes fail the test instead of hanging
    // it.
    for (int i = 0; i < 10 && !done; ++i) {
        game.poll();
    }
    EXPECT_TRUE(done);
    EXPECT_NE(image, nullptr);
}

}  // namespace
}  // namespace engine
