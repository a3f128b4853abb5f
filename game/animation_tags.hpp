#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// Strip indices of one named animation, 0-based, `end` inclusive.
struct AnimationRange {
    int start = 0;
    int end = 0;

    int frameCount() const { return end - start + 1; }
};

// The named animations of one strip and the frame rate they all share, as read from the
// pixel-art editor's project file saved beside the strip.
class AnimationTags {
public:
    static constexpr double DEFAULT_FPS = 6;
    // A rate read from a file is held between these: slower would keep a one-shot the game
    // waits for on screen for minutes, faster would outrun the 60 Hz tick, which takes at most
    // one frame step.
    static constexpr double MIN_FPS = 1;
    static constexpr double MAX_FPS = 60;
    // The highest frame number a file may name: far more frames than any strip can hold, and
    // small enough that every index and frame count stays well within an int.
    static constexpr int MAX_FRAME_NUMBER = 1024;

    AnimationTags() = default;
    explicit AnimationTags(std::map<std::string, AnimationRange, std::less<>> animations,
                           double fps = DEFAULT_FPS);

    // The tags of a project file; `builtIn` when there is no file, it is not JSON, or it has no
    // `tags` list. Entries are taken as they are, except that one naming a frame number outside
    // 1 to MAX_FRAME_NUMBER is taken from `builtIn` instead, or left out when `builtIn` lacks
    // it. A later tag replaces an earlier one of the same name.
    static AnimationTags fromTagFile(const std::optional<nlohmann::json>& file,
                                     const AnimationTags& builtIn);

    // Null for an unknown name.
    const AnimationRange* find(std::string_view name) const;
    double fps() const { return fps_; }
    // Milliseconds each frame is shown.
    double frameDuration() const { return 1000 / fps_; }

private:
    std::map<std::string, AnimationRange, std::less<>> animations_;
    double fps_ = DEFAULT_FPS;
};

}  // namespace game
