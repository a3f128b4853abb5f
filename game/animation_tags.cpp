#include "game/animation_tags.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace game {

namespace {

// A frame number counted from 1, as the editor writes it, to a strip index. A missing or
// non-numeric value gives an index before the strip, so the tag never shows a frame.
int stripIndex(const nlohmann::json& entry, const char* key) {
    const auto value = entry.find(key);
    if (value == entry.end() || !value->is_number()) {
        return -1;
    }
    return static_cast<int>(std::floor(value->get<double>())) - 1;
}

}  // namespace

AnimationTags::AnimationTags(std::map<std::string, AnimationRange, std::less<>> animations,
                             double fps)
    : animations_(std::move(animations)), fps_(fps) {}

AnimationTags AnimationTags::fromTagFile(const std::optional<nlohmann::json>& file,
                                         const AnimationTags& builtIn) {
    if (!file || !file->is_object()) {
        return builtIn;
    }
    const auto tags = file->find("tags");
    if (tags == file->end() || !tags->is_array()) {
        return builtIn;
    }
    AnimationTags read;
    for (const auto& entry : *tags) {
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (name == entry.end() || !name->is_string()) {
            continue;
        }
        read.animations_[name->get<std::string>()] =
            AnimationRange{stripIndex(entry, "from"), stripIndex(entry, "to")};
    }
    // A rate that is not a positive number would stop or reverse time; the default keeps the
    // strip playing.
    const auto fps = file->find("fps");
    if (fps != file->end() && fps->is_number() && fps->get<double>() > 0) {
        read.fps_ = fps->get<double>();
    }
    return read;
}

const AnimationRange* AnimationTags::find(std::string_view name) const {
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : &found->second;
}

}  // namespace game
