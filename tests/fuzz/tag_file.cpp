// An animation tag file as a sprite reads it, with the frame numbers and rate the animator then
// counts with.
#include <cmath>

#include "game/animation_tags.hpp"
#include "tests/fuzz/content_file.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using fuzzing::require;

// -1 is accepted and the upper bound is excluded, so index + 1 lies between 0 and
// MAX_FRAME_NUMBER.
bool within_frame_numbers(int index) {
    return index >= -1 && index < game::AnimationTags::MAX_FRAME_NUMBER;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const game::AnimationTags BUILT_IN({{"idle", {0, 3}}, {"attack", {4, 9}}});
    const auto file = fuzzing::read_content_json(fuzzing::as_text(data, size));
    // Called even when the bytes were not JSON and `file` is empty; the rate checks below hold for
    // that case too.
    const game::AnimationTags tags = game::AnimationTags::fromTagFile(file, BUILT_IN);

    require(
        tags.fps() >= game::AnimationTags::MIN_FPS && tags.fps() <= game::AnimationTags::MAX_FPS,
        "the frame rate stays within its bounds");
    require(std::isfinite(tags.frameDuration()) && tags.frameDuration() > 0,
            "every frame is shown for some time");
    // The order matters: each test makes the next one valid, and at() would throw on a missing
    // key.
    if (!file || !file->is_object() || !file->contains("tags")) {
        return 0;
    }
    // "tags" may hold any JSON value; iterating over a plain number or string yields that value
    // once, and the object check skips it.
    for (const auto& entry : file->at("tags")) {
        if (!entry.is_object() || !entry.contains("name") || !entry.at("name").is_string()) {
            continue;
        }
        // A name that is not found gives null and is passed over.
        if (const game::AnimationRange* range = tags.find(entry.at("name").get<std::string>())) {
            require(within_frame_numbers(range->start) && within_frame_numbers(range->end),
                    "a tag's frames are indices the animator can count with");
        }
    }
    return 0;
}
