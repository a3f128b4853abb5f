#pragma once

#include <string>

namespace engine {
class Container;
}

namespace game {

// The white sans-serif label at the origin of a settings row.
void addSettingsRowLabel(engine::Container& row, const std::string& label);

}  // namespace game
