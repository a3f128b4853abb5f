#pragma once

namespace engine {

class AssetLoader;
class AudioEngine;
class FrameClock;
class KeyDispatch;
class PointerRouter;
class RandomSource;
class Stage;
class Timers;

// What the game half is given to run on: the stage it draws into, the per-frame tick, the
// millisecond timers, the content, the sound output, the pointer and keys of the window, and
// the random draws.
// The host (or the headless runner) owns every piece for the whole run.
struct App {
    Stage& stage;
    FrameClock& ticker;
    Timers& timers;
    AssetLoader& assets;
    AudioEngine& audio;
    PointerRouter& pointer;
    KeyDispatch& keys;
    RandomSource& random;
};

}  // namespace engine
