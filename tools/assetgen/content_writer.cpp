/*
 * Generates all pictures and then all sounds, writes them below the assets folder and logs how
 * long each half took. The times cover generating as well as encoding and writing.
 */
#include "tools/assetgen/content_writer.hpp"

#include <chrono>

#include "tools/assetgen/mp3_encoder.hpp"
#include "tools/assetgen/picture_set.hpp"
#include "tools/assetgen/sound_set.hpp"
#include "tools/assetgen/tag_file.hpp"

namespace assetgen {

void ContentWriter::writeAll(const std::filesystem::path& root, std::ostream& log) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::filesystem::path assets = root / "assets";
    for (const Picture& picture : PictureSet::build()) {
        const std::filesystem::path file = assets / picture.path;
        picture.canvas.writePng(file);
        if (picture.strip) {
            // The file name is fixed, so each strip needs a folder of its own; two in one folder
            // would share a single tag file.
            TagFile::write(*picture.strip, file.parent_path() / "main.json");
        }
    }
    const auto drawn = Clock::now();
    SoundSet::each([&](const std::string& path, const Sound& sound, int kbps) {
        Mp3Encoder::write(sound, kbps, assets / path);
    });
    const auto end = Clock::now();
    auto ms = [](auto d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    log << "assetgen: pictures " << ms(drawn - start) << " ms, sounds " << ms(end - drawn)
        << " ms\n";
}

}  // namespace assetgen
