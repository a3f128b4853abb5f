#pragma once

#include <array>
#include <filesystem>

namespace assetgen {

// The application icon as a desktop's icon theme looks it up: one PNG per size below
// `root`/hicolor/<N>x<N>/apps/com.korvan.app.png, all drawn from the same art.
class IconTheme {
public:
    static constexpr std::array<int, 6> SIZES = {16, 32, 48, 64, 128, 256};

    static void write(const std::filesystem::path& root);
};

}  // namespace assetgen
