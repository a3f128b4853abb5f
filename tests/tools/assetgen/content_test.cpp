// Reads back every generated content file and checks it against the asset catalogue: paths,
// sizes, channel layouts, strip frames and tags, sound formats and lengths, and the dialogues.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/mp3_probe.hpp"

namespace {

namespace fs = std::filesystem;

// An unset variable gives an empty path, which makes the roots below relative to the working
// directory.
fs::path env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? fs::path(v) : fs::path();
}
fs::path generatedRoot() {
    return env("KORVAN_BUILD_DIR") / "content" / "assets";
}
fs::path sourceRoot() {
    return env("KORVAN_SOURCE_DIR") / "assets";
}

// A catalogue path lives either in the generated tree or in the repository's assets/.
fs::path locate(const std::string& path) {
    // The generated copy wins. A path found in neither tree comes back under the source root, and
    // the failure appears when the caller reads it.
    const fs::path generated = generatedRoot() / path;
    return fs::exists(generated) ? generated : sourceRoot() / path;
}

// A file that cannot be opened gives an empty vector, not an error, so callers that index into the
// result check its size first.
std::vector<std::uint8_t> bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parser throws on empty or malformed input, so a missing file fails the test through an
// exception.
nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// The zero defaults are also the answer for a file that is not a PNG. No table row expects a zero
// size, so such a file fails its checks.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
};

PngHeader pngHeader(const fs::path& file) {
    const auto b = bytes(file);
    static constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    // 33 bytes hold the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. IHDR comes first in a PNG, which is why the fixed offsets used below
    // work. The size test must stay first, as the others read those bytes.
    if (b.size() < 33 || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR") {
        return {};
    }
    // PNG integers are big-endian. The bytes 00 00 1E C0 at offset 16 give 0x1EC0, or 7872, the
    // width of the heroine's strip.
    auto be32 = [&](size_t at) {
        return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
               (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
    };
    return {be32(16), be32(20), b[24], b[25]};
}

// A path as a test name: letters and digits only.
std::string testName(std::string path) {
    std::replace_if(
        path.begin(), path.end(), [](char c) { return std::isalnum(c) == 0; }, '_');
    return path;
}

// Colour types as the PNG header stores them, to be compared with its byte 25.
constexpr int RGB = 2;
constexpr int RGBA = 6;

// Owns one decoded picture. Loading decodes the whole file, so a test builds one Surface and reads
// its pixels many times.
struct Surface {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s;
    explicit Surface(const fs::path& file)
        : s(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy) {}
    // There is no bounds check, so x and y must lie inside the picture. Rows are stride bytes
    // apart, so y is applied to the byte pointer before the cast and x to 4-byte pixels after it.
    // cairo uses 4 bytes a pixel for 8-bit pictures with and without alpha.
    std::uint32_t at(int x, int y) const {
        const auto* data = cairo_image_surface_get_data(s.get());
        const int stride = cairo_image_surface_get_stride(s.get());
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    }
    // Alpha is the top byte of the pixel: 0x80402010 gives 128. cairo leaves that byte unused in
    // pictures without alpha, so this is meant for RGBA files.
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

// ---------------------------------------------------------------------------------------------
// Pictures.

struct ImageEntry {
    std::string path;
    std::uint32_t width, height;
    int colorType;
    int frameWidth;  // 0 for a single picture
};

// A strip's frames lie side by side, so its width is the frame width times the number of frames:
// 7872 / 192 is 41 and 8880 / 240 is 37. A change of width must go with the last tag in TAG_FILES.
const std::vector<ImageEntry> IMAGES = {
    {"background/cover.png", 240, 193, RGB, 0},
    {"background/main_stage.png", 240, 507, RGB, 0},
    {"background/idle.png", 240, 193, RGB, 0},
    {"background/battle_stage1.png", 240, 193, RGB, 0},
    {"background/battle_stage2.png", 240, 193, RGB, 0},
    {"character/gal/main.png", 7872, 96, RGBA, 192},
    {"character/gal/face.png", 100, 100, RGB, 0},
    {"character/enemy1/main.png", 4224, 96, RGBA, 192},
    {"character/enemy2/main.png", 4416, 96, RGBA, 192},
    {"character/enemy3/main.png", 4416, 96, RGBA, 192},
    {"character/enemy4/main.png", 4608, 96, RGBA, 192},
    {"character/enemy5/main.png", 4224, 96, RGBA, 192},
    {"character/enemy1/face.png", 100, 100, RGB, 0},
    {"character/enemy2/face.png", 100, 100, RGB, 0},
    {"character/enemy3/face.png", 100, 100, RGB, 0},
    {"character/enemy4/face.png", 100, 100, RGB, 0},
    {"character/enemy5/face.png", 100, 100, RGB, 0},
    {"room/background.png", 240, 193, RGB, 0},
    {"room/main.png", 8880, 192, RGBA, 240},
    {"shop/background.png", 240, 193, RGB, 0},
    {"shop/face.png", 100, 100, RGB, 0},
    {"items/power_cell.png", 30, 16, RGBA, 0},
    {"items/radio.png", 50, 48, RGBA, 0},
    {"items/pc.png", 65, 64, RGBA, 0},
    {"items/doll.png", 50, 59, RGBA, 0},
    {"items/figure.png", 30, 54, RGBA, 0},
    {"items/skateboard.png", 70, 22, RGBA, 0},
    {"icons/room_icon.png", 100, 103, RGBA, 0},
    {"icons/32x32.png", 32, 32, RGBA, 0},
    {"icons/128x128.png", 128, 128, RGBA, 0},
    {"icons/128x128@2x.png", 256, 256, RGBA, 0},
};

// gtest finds this by argument-dependent lookup and shows the path in messages instead of the
// struct's raw bytes.
void PrintTo(const ImageEntry& e, std::ostream* os) {
    *os << e.path;
}

class CatalogueImage : public testing::TestWithParam<ImageEntry> {};

TEST_P(CatalogueImage, HasItsSizeAndChannelLayout) {
    const ImageEntry& e = GetParam();
    const PngHeader h = pngHeader(locate(e.path));
    EXPECT_EQ(h.width, e.width);
    EXPECT_EQ(h.height, e.height);
    EXPECT_EQ(h.bitDepth, 8);
    EXPECT_EQ(h.colorType, e.colorType);
}

// Each row becomes a test of its own. Names must be unique, so two paths that differ only in
// punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Content, CatalogueImage, testing::ValuesIn(IMAGES),
                         [](const auto& entry) { return testName(entry.param.path); });

// The figure strips: the heroine's and the five enemies'.
std::vector<ImageEntry> figureStrips() {
    std::vector<ImageEntry> out;
    // The prefix leaves out the room strip, whose opaque wall has no figure to centre; the frame
    // width leaves out the face pictures.
    std::copy_if(IMAGES.begin(), IMAGES.end(), std::back_inserter(out), [](const ImageEntry& e) {
        return e.path.starts_with("character/") && e.frameWidth > 0;
    });
    return out;
}

class FigureStrip : public testing::TestWithParam<ImageEntry> {};

// Every frame of a strip shows something, and the figure stands near the frame's centre.
TEST_P(FigureStrip, FramesAreDrawnAndCentred) {
    const ImageEntry& e = GetParam();
    const Surface s(locate(e.path));
    const int frames = static_cast<int>(e.width) / e.frameWidth;
    for (int f = 0; f < frames; ++f) {
        long sumX = 0;
        long count = 0;
        for (int y = 0; y < static_cast<int>(e.height); ++y) {
            for (int x = 0; x < e.frameWidth; ++x) {
                // Only pixels at least half opaque count (128 does, 127 does not), so faint edges
                // do not pull the average. x is counted from the frame's own left edge, which lets
                // every frame share one centre.
                if (s.alpha(f * e.frameWidth + x, y) > 127) {
                    sumX += x;
                    ++count;
                }
            }
        }
        // This must stop the test, because the next check divides by count. 200 pixels are about
        // one percent of a 192 x 96 frame.
        ASSERT_GT(count, 200) << "frame " << f + 1 << " is (nearly) empty";
        // For a 192-pixel frame the average x may lie from 64 to 128.
        EXPECT_NEAR(static_cast<double>(sumX) / static_cast<double>(count), e.frameWidth / 2.0,
                    32.0)
            << "frame " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Content, FigureStrip, testing::ValuesIn(figureStrips()),
                         [](const auto& entry) { return testName(entry.param.path); });

// The room strip is opaque around a transparent window through which rain and city show.
TEST(RoomStrip, LeavesTheWindowTransparentInEveryFrame) {
    const Surface s(locate("room/main.png"));
    // The frame count and the width of 240 are written out here, so they must follow the strip's
    // row in IMAGES and its tag file.
    for (int f = 0; f < 37; ++f) {
        const int x0 = f * 240;
        EXPECT_EQ(s.alpha(x0 + 120, 72), 0) << "window centre, frame " << f + 1;
        EXPECT_EQ(s.alpha(x0 + 60, 40), 0) << "window corner, frame " << f + 1;
        EXPECT_EQ(s.alpha(x0 + 10, 10), 255) << "wall, frame " << f + 1;
        EXPECT_EQ(s.alpha(x0 + 120, 160), 255) << "floor, frame " << f + 1;
    }
}

// Two stacked copies of the street scroll without a seam: across the step from the last row to
// the first, no more pixels change sharply than across most steps between neighbouring rows.
// (A shape cut off at the tile's edge shows as a run of sharp changes along that row.)
TEST(StreetTile, LastRowRunsOnIntoTheFirst) {
    const Surface s(locate("background/main_stage.png"));
    const int h = 507;
    // Counts the columns where two rows differ sharply. The shifts pick the three colour bytes and
    // skip the top one. A difference of 16 in each channel sums to 48 and does not count; 49 does.
    auto sharpChanges = [&](int a, int b) {
        int count = 0;
        for (int x = 0; x < 240; ++x) {
            const std::uint32_t p = s.at(x, a);
            const std::uint32_t q = s.at(x, b);
            int diff = 0;
            for (int shift : {0, 8, 16}) {
                diff += std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                 static_cast<int>((q >> shift) & 0xFF));
            }
            count += diff > 48 ? 1 : 0;
        }
        return count;
    };
    // 507 rows give 506 steps. The wrap from the last row to the first is left out, so it is
    // judged against the picture's own texture.
    std::vector<int> steps;
    for (int y = 0; y + 1 < h; ++y) {
        steps.push_back(sharpChanges(y, y + 1));
    }
    std::sort(steps.begin(), steps.end());
    // With 506 steps the index is 455, about the ninetieth percentile. Multiplying first matters:
    // 9 / 10 alone is 0 in integers and would pick the quietest step.
    EXPECT_LE(sharpChanges(h - 1, 0), steps[steps.size() * 9 / 10]);
}

// ---------------------------------------------------------------------------------------------
// Tag files.

struct TagEntry {
    std::string path;
    int frameWidth, frameHeight;
    // Name, first frame and last frame, counted from 1 with both ends included: {"attack", 13, 28}
    // is 16 frames.
    std::vector<std::tuple<std::string, int, int>> tags;
};

// Within a file the ranges follow each other without gap or overlap, starting at 1 and ending at
// the strip's last frame.
const std::vector<TagEntry> TAG_FILES = {
    {"character/gal/main.json",
     192,
     96,
     {{"walking_ahead", 1, 4},
      {"idle", 5, 8},
      {"attack_idle", 9, 12},
      {"attack", 13, 28},
      {"down", 29, 41}}},
    {"character/enemy1/main.json",
     192,
     96,
     {{"idle", 1, 4}, {"walking_right", 5, 8}, {"attack", 9, 14}, {"down", 15, 22}}},
    {"character/enemy2/main.json",
     192,
     96,
     {{"idle", 1, 4}, {"walking_right", 5, 8}, {"attack", 9, 16}, {"down", 17, 23}}},
    {"character/enemy3/main.json",
     192,
     96,
     {{"idle", 1, 4}, {"walking_right", 5, 8}, {"attack", 9, 16}, {"down", 17, 23}}},
    {"character/enemy4/main.json",
     192,
     96,
     {{"idle", 1, 4}, {"walking_right", 5, 8}, {"attack", 9, 15}, {"down", 16, 24}}},
    {"character/enemy5/main.json",
     192,
     96,
     {{"idle", 1, 4}, {"walking_right", 5, 8}, {"attack", 9, 14}, {"down", 15, 22}}},
    {"room/main.json", 240, 192, {{"idle", 1, 37}}},
};

void PrintTo(const TagEntry& e, std::ostream* os) {
    *os << e.path;
}

class CatalogueTags : public testing::TestWithParam<TagEntry> {};

TEST_P(CatalogueTags, HoldTheRangesAtSixFramesASecond) {
    const TagEntry& e = GetParam();
    const nlohmann::json doc = readJson(locate(e.path));
    // An integer 6 in the file fails here; it has to be written as 6.0.
    ASSERT_TRUE(doc.at("fps").is_number_float());
    EXPECT_DOUBLE_EQ(doc.at("fps").get<double>(), 6.0);
    // A missing size reads as 0 and fails the comparison, while a missing key read through at()
    // throws.
    EXPECT_EQ(doc.value("size_x", 0), e.frameWidth);
    EXPECT_EQ(doc.value("size_y", 0), e.frameHeight);
    ASSERT_TRUE(doc.at("tags").is_array());
    std::vector<std::tuple<std::string, int, int>> tags;
    for (const auto& t : doc.at("tags")) {
        tags.emplace_back(t.at("name").get<std::string>(), t.at("from").get<int>(),
                          t.at("to").get<int>());
    }
    // Comparing whole vectors also checks the order of the tags and that there are no extra ones.
    EXPECT_EQ(tags, e.tags);
    // The last tag ends on the strip's last frame.
    const std::string png = e.path.substr(0, e.path.size() - 4) + "png";
    // Dropping four characters keeps the dot, so main.json becomes main.png. For the heroine, 7872
    // / 192 is 41, where "down" ends.
    EXPECT_EQ(static_cast<int>(pngHeader(locate(png)).width) / e.frameWidth,
              std::get<2>(e.tags.back()));
}

// Without a name function these tests are numbered, and the printed path tells them apart.
INSTANTIATE_TEST_SUITE_P(Content, CatalogueTags, testing::ValuesIn(TAG_FILES));

// ---------------------------------------------------------------------------------------------
// Sounds.

struct SoundEntry {
    std::string path;
    double seconds;
    // Selects the last checks: the seam and the level at the ends for a loop, the onset for a
    // sound played once.
    bool loop;
};

const std::vector<SoundEntry> SOUNDS = {
    {"sound/rain.mp3", 19.1, true},
    {"sound/rain_idle.mp3", 18.1, true},
    {"sound/roof.mp3", 10.1, true},
    {"sound/rain_room.mp3", 30.1, true},
    {"sound/Keyboard_typing.mp3", 1.5, false},
    {"sound/swing_sword.mp3", 0.3, false},
    {"sound/get_coins.mp3", 1.5, false},
    {"sound/lose_coins.mp3", 1.2, false},
    {"radio/radio_noise.mp3", 2.1, false},
    {"radio/bgm.mp3", 233.6, true},
    {"radio/bgm2.mp3", 166.0, true},
    {"radio/bgm3.mp3", 198.4, true},
};

void PrintTo(const SoundEntry& e, std::ostream* os) {
    *os << e.path;
}

class CatalogueSound : public testing::TestWithParam<SoundEntry> {};

TEST_P(CatalogueSound, IsStereoMpeg1Layer3At48kHzOfItsLength) {
    const SoundEntry& e = GetParam();
    const fs::path file = locate(e.path);
    // The first frame header (no ID3 tag is written): sync, MPEG-1, Layer III, 48 kHz.
    const auto b = bytes(file);
    ASSERT_GE(b.size(), 4U);
    EXPECT_EQ(b[0], 0xFF);
    // The mask drops the lowest bit, which only tells whether a checksum follows, so 0xFA and 0xFB
    // both pass.
    EXPECT_EQ(b[1] & 0xFE, 0xFA) << "MPEG-1 Layer III";
    // Bits 2 and 3 hold the sample rate index: 0x94 >> 2 is 0x25, whose low two bits are 1.
    EXPECT_EQ((b[2] >> 2) & 3, 1) << "48 kHz";
    // The top two bits are the channel mode. Only 3 is mono, so plain and joint stereo both pass.
    EXPECT_NE(b[3] >> 6, 3) << "not mono";

    // Length, loudness and the loop's seam cannot be read from four header bytes, so they come
    // from the probe.
    const assetgen::Mp3Facts f = assetgen::Mp3Probe::read(file);
    EXPECT_EQ(f.mpegVersion, 1);
    EXPECT_EQ(f.layer, 3);
    EXPECT_EQ(f.rate, 48000);
    EXPECT_EQ(f.channels, 2);
    // A Layer III frame holds 1152 samples, 24 ms at 48 kHz, so the tolerance is about two frames.
    EXPECT_NEAR(f.seconds, e.seconds, 0.05);
    EXPECT_GT(f.rmsDb, -40.0) << "audible";
    EXPECT_LT(f.peakDb, 0.0) << "no clipping";
    if (e.loop) {
        EXPECT_LT(f.seamJump, 2.0) << "the end flows into the start";
        EXPECT_GT(f.edgeDb, -50.0) << "no silent padding at the loop's ends";
    } else {
        EXPECT_LT(f.onsetSeconds, 0.03) << "starts at once";
    }
}

INSTANTIATE_TEST_SUITE_P(Content, CatalogueSound, testing::ValuesIn(SOUNDS),
                         [](const auto& entry) { return testName(entry.param.path); });

// ---------------------------------------------------------------------------------------------
// Data files and the font.

TEST(Dialogue, HoldsTheFiveExchangesWordForWord) {
    using Line = std::pair<std::string, std::string>;
    const std::vector<std::vector<Line>> expected = {
        {{"enemy", "So you're the one..."}, {"player", "..."}, {"enemy", "Come at me!"}},
        {{"enemy", "You shall not pass!"}, {"player", "Move aside."}, {"enemy", "Never!"}},
        {{"enemy", "Found you!"}, {"player", "Who are you?"}, {"enemy", "Die!"}},
        {{"enemy", "Give me your money!"},
         {"player", "I have none."},
         {"enemy", "Then pay with your life!"}},
        {{"enemy", "..."}, {"player", "What?"}, {"enemy", "I'll kill you."}},
    };
    const nlohmann::json doc = readJson(locate("dialogue/battle.json"));
    const auto& dialogues = doc.at("dialogues");
    // This has to stop the test, as the loop indexes dialogues by the expected count.
    ASSERT_EQ(dialogues.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Ids count from 1 in file order, so moving a dialogue fails even if its text is
        // unchanged.
        EXPECT_EQ(dialogues[i].at("id").get<int>(), static_cast<int>(i + 1));
        std::vector<Line> lines;
        for (const auto& l : dialogues[i].at("lines")) {
            lines.emplace_back(l.at("speaker").get<std::string>(), l.at("text").get<std::string>());
        }
        EXPECT_EQ(lines, expected[i]) << "dialogue " << i + 1;
    }
}

TEST(Font, IsTheWoff2FaceWithItsLicence) {
    // Read straight from the source tree, so a generated file at the same path would not stand in
    // for it.
    const auto font = bytes(sourceRoot() / "fonts/PressStart2P.woff2");
    ASSERT_GE(font.size(), 4U);
    EXPECT_EQ(std::string(font.begin(), font.begin() + 4), "wOF2");
    // file_size throws if the licence is absent, so a missing file and an empty one both fail.
    EXPECT_GT(fs::file_size(sourceRoot() / "fonts/OFL.txt"), 0U);
}

// The asset packer merges both trees; a path in both would be ambiguous.
TEST(Trees, GeneratedAndHandWrittenPathsDoNotOverlap) {
    for (const auto& entry : fs::recursive_directory_iterator(generatedRoot())) {
        const fs::path rel = fs::relative(entry.path(), generatedRoot());
        // A directory may exist in both trees; only a regular file counts as an overlap. Walking
        // one tree is enough, since a shared path is in both.
        EXPECT_FALSE(entry.is_regular_file() && fs::exists(sourceRoot() / rel)) << rel;
    }
}

// ---------------------------------------------------------------------------------------------
// Determinism: a second run of the generator writes the same bytes as the build's run.

TEST(Generator, WritesTheSameBytesOnEveryRun) {
    // The hash of the content path keeps runs from different build trees out of each other's
    // directory.
    const fs::path dir =
        fs::temp_directory_path() /
        ("assetgen-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(std::hash<std::string>{}(generatedRoot().string())));
    // Files left by an earlier run could otherwise be compared in place of fresh ones.
    fs::remove_all(dir);
    const std::string command =
        (env("KORVAN_BUILD_DIR") / "assetgen").string() + " --out " + dir.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(generatedRoot())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path again = dir / "assets" / fs::relative(entry.path(), generatedRoot());
        // EXPECT_TRUE on the comparison keeps the bytes out of the message. A file the second run
        // did not write reads as empty, so it differs from any that has content.
        EXPECT_TRUE(bytes(entry.path()) == bytes(again)) << again;
        ++compared;
    }
    // Without this floor an empty content tree would pass, as the loop would have compared
    // nothing.
    EXPECT_GE(compared, 49U);
    fs::remove_all(dir);
}

}  // namespace
