/*
 * Gives settings rows one label style; no position is set, so the text stays at the row's origin.
 */
#include "game/ui/settings_row_label.hpp"

#include "engine/scene/container.hpp"
#include "engine/scene/text.hpp"

namespace game {

void addSettingsRowLabel(engine::Container& row, const std::string& label) {
    row.emplaceChild<engine::Text>(
        label,
        engine::TextStyle{.fontFamily = "Arial, sans-serif", .fontSize = 11, .fill = 0xFFFFFF});
}

}  // namespace game
