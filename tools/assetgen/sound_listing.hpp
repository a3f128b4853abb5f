#pragma once

#include <filesystem>
#include <ostream>

namespace assetgen {

// Prints every MP3 below a content folder with its decoded format, length and loudness.
class SoundListing {
public:
    static void print(const std::filesystem::path& root, std::ostream& out);
};

}  // namespace assetgen
