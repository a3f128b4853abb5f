// assetgen: draws every picture and synthesises every sound of the game's content, the same
// bytes on every run.
//
//   assetgen --out DIR             write the content below DIR/assets/
//   assetgen --icons DIR           write the desktop's icon theme below DIR/hicolor/
//   assetgen --contact-sheet FILE  write one PNG showing every picture for review
//   assetgen --sound-listing DIR   list the sounds below DIR with length and loudness
#include <exception>
#include <iostream>
#include <string>

#include "tools/assetgen/contact_sheet.hpp"
#include "tools/assetgen/content_writer.hpp"
#include "tools/assetgen/icon_theme.hpp"
#include "tools/assetgen/picture_set.hpp"
#include "tools/assetgen/sound_listing.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: assetgen --out DIR | --icons DIR | --contact-sheet FILE | "
                     "--sound-listing DIR\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path target = argv[2];
    try {
        if (mode == "--out") {
            assetgen::ContentWriter::writeAll(target, std::cout);
        } else if (mode == "--icons") {
            assetgen::IconTheme::write(target);
        } else if (mode == "--contact-sheet") {
            assetgen::ContactSheet::write(assetgen::PictureSet::build(), target);
        } else if (mode == "--sound-listing") {
            assetgen::SoundListing::print(target, std::cout);
        } else {
            std::cerr << "assetgen: unknown option " << mode << "\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
