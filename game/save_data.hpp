#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

// The eight persisted keys; the member initialisers are the defaults.
struct SaveData {
    double stamina = 100;
    std::int64_t currency = 0;
    bool soundEnabled = true;
    double volume = 0.8;
    bool alwaysOnTop = false;
    // Non-stackable items owned, in the order bought, without duplicates.
    std::vector<std::string> purchasedItems;
    // Counts of stackable items; std::map keeps the ids sorted as the file wants them.
    std::map<std::string, std::int64_t> itemQuantities;
    std::int64_t tetrisHighScore = 0;
};

}  // namespace game
