/*
 * Checks how an AssetTable resolves request paths and unpacks the Brotli bodies behind them. The
 * fixture compresses a few bodies into storage it owns and hands the table raw pointers into that
 * storage, so the storage has to stay put while a table is in use. Lookups in the fixture's main
 * test go through body(), which turns a hit, a miss or a failed read into one comparable string.
 * It asks either by the page rule, which falls back to the start page, or by the file rule, which
 * does not. The last test builds its entry by hand to reach a body that does not unpack.
 */
#include "engine/assets/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// A small table built the way the packer builds it: paths with a leading "/", Brotli bodies.
class AssetTableTest : public ::testing::Test {
protected:
    // Call this before table(), not after: growing storage_ relocates the Stored objects, and
    // pointers already taken from short path strings may then dangle.
    void add(const std::string& path, const std::string& body) {
        auto& stored = storage_.emplace_back();
        stored.path = path;
        // The encoder needs its whole output buffer up front, here the worst-case bound plus 16
        // bytes. `size` goes in as the capacity and comes back as the number of bytes written,
        // hence the shrink after the call.
        stored.bytes.resize(BrotliEncoderMaxCompressedSize(body.size()) + 16);
        size_t size = stored.bytes.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              body.size(), reinterpret_cast<const uint8_t*>(body.data()), &size,
                              stored.bytes.data());
        stored.bytes.resize(size);
        stored.size = body.size();
    }

    AssetTable table() {
        entries_.clear();
        for (const auto& stored : storage_) {
            entries_.push_back({stored.path.c_str(), stored.path.size(), stored.bytes.data(),
                                stored.bytes.size(), stored.size});
        }
        return AssetTable(entries_);
    }

    // The body answering `request` by the page rule, or by the file rule when `asFile`.
    std::string body(const AssetTable& assets, const std::string& request, bool asFile = false) {
        const AssetEntry* entry = asFile ? assets.findFile(request) : assets.find(request);
        const auto bytes = entry ? AssetTable::read(*entry) : std::nullopt;
        return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                     : "<none>";
    }

    void SetUp() override {
        add("/index.html", "start page");
        add("/assets/sound/Keyboard_typing.mp3", "typing");
        add("/assets/a b.png", "spaced");
        add("/help.html", "help page");
        add("/docs/index.html", "docs page");
    }

private:
    struct Stored {
        std::string path;
        std::vector<uint8_t> bytes;
        uint64_t size = 0;
    };
    std::vector<Stored> storage_;
    std::vector<AssetEntry> entries_;
};

TEST_F(AssetTableTest, PageRequestsFallBackToTheStartPageFileRequestsDoNot) {
    const AssetTable assets = table();
    struct Case {
        const char* request;
        const char* page;
        const char* file;
    };
    const char* const NONE = "<none>";
    // An encoded leading %2F works like a plain slash while a doubled plain slash misses, so
    // decoding has to come before the one slash is dropped. Only the page rule tries "/help" as
    // help.html and "/docs" as docs/index.html.
    const Case cases[] = {
        {"", "start page", "start page"},
        {"/", "start page", "start page"},
        {"/index.html", "start page", "start page"},
        {"/assets/sound/Keyboard_typing.mp3", "typing", "typing"},
        {"assets/sound/Keyboard_typing.mp3", "typing", "typing"},
        {"/assets/sound/Keyboard_typing.mp3/", "typing", "typing"},  // one trailing slash dropped
        {"/assets/sound/keyboard_typing.mp3", "start page", NONE},   // paths are case-sensitive
        {"/assets/a%20b.png", "spaced", "spaced"},
        {"%2Fassets%2Fa%20b.png", "spaced", "spaced"},
        {"/assets/a%2", "start page", NONE},  // a broken escape stays as it is
        {"/help", "help page", NONE},
        {"/docs", "docs page", NONE},
        {"/docs/", "docs page", NONE},
        {"/missing/file.png", "start page", NONE},
        {"//assets/a b.png", "start page", NONE},  // only one leading slash is dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(body(assets, c.request), c.page) << "page request \"" << c.request << "\"";
        EXPECT_EQ(body(assets, c.request, true), c.file) << "file request \"" << c.request << "\"";
    }
}

TEST_F(AssetTableTest, NormaliseDropsOneSlashAndDecodes) {
    EXPECT_EQ(AssetTable::normalise(""), "index.html");
    EXPECT_EQ(AssetTable::normalise("/"), "index.html");
    // One slash goes from each end, so "/x//" keeps its second trailing slash.
    EXPECT_EQ(AssetTable::normalise("/x//"), "x/");
    EXPECT_EQ(AssetTable::normalise("/%41%62c"), "Abc");
}

TEST(AssetTableBrokenTest, CorruptEntryAndMissingStartPageYieldNothing) {
    const std::string garbage = "not brotli at all";
    // 15 is the length of the path without its terminator. 100 is the claimed unpacked size, which
    // the garbage never yields.
    const AssetEntry entries[] = {
        {"/assets/bad.png", 15, reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(),
         100},
    };
    const AssetTable assets(entries);
    // Finding an entry does not unpack it, so the corrupt body shows only in read().
    ASSERT_NE(assets.findFile("/assets/bad.png"), nullptr);
    EXPECT_EQ(AssetTable::read(*assets.findFile("/assets/bad.png")), std::nullopt);
    // With no "/index.html" in the table, the page rule has nothing to fall back on.
    EXPECT_EQ(assets.find("/assets/other.png"), nullptr);
}

}  // namespace
}  // namespace engine
