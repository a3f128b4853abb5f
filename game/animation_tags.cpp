#include "game/animation_tags.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace game {

namespace {

// A frame number counted from 1, as the editor writes it, to a strip index. A missing or
// non-numeric value gives an index before the strip, so the tag never shows a frame; a number
// that no strip can have (huge, negative, not finite) gives nothing.
std::optional<int> stripIndex(const nlohmann::json& entry, const char* key) {
    const auto value = entry.find(key);
    if (value == entry.end() || !value->is_number()) {
        return -1;
    }
    // Checked before the cast: a double beyond the range of int does not convert.
    const double number = std::floor(value->get<double>());
    if (!(number >= 1 && number <= AnimationTags::MAX_FRAME_NUMBER)) {
        return std::nullopt;
    }
    return static_cast<int>(number) - 1;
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
        const auto start = stripIndex(entry, "from");
        const auto end = stripIndex(entry, "to");
        const std::string tag = name->get<std::string>();
        if (start && end) {
            read.animations_[tag] = AnimationRange{*start, *end};
        } else if (const AnimationRange* fallback = builtIn.find(tag)) {
            read.animations_[tag] = *fallback;
        } else {
            read.animations_.erase(tag);
        }
    }
    // A rate that is not a positive number would stop or reverse time; the default keeps the
    // strip playing.
    const auto fps = file->find("fps");
    if (fps != file->end() && fps->is_number() && fps->get<double>() > 0) {
        read.fps_ = std::clamp(fps->get<double>(), MIN_FPS, MAX_FPS);
    }
    return read;
}

const AnimationRange* AnimationTags::find(std::string_view name) const {
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : &found->second;
}

}  // namespace game
