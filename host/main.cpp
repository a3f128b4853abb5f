#include <cstdio>

#include "engine/assets/embedded_assets.hpp"

int main() {
    for (const auto& entry : engine::embeddedAssets()) {
        std::printf("%s %llu\n", entry.path, static_cast<unsigned long long>(entry.size));
    }
    return 0;
}
