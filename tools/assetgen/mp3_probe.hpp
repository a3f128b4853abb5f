#pragma once

#include <filesystem>

namespace assetgen {

// What a decoder makes of an MP3 file: the stream format of its frames and the decoded sound.
struct Mp3Facts {
    int mpegVersion = 0;  // 1 for MPEG-1
    int layer = 0;
    long rate = 0;
    int channels = 0;
    double seconds = 0;   // decoded length, encoder delay and padding removed
    double rmsDb = -120;  // loudness over the whole sound, dB below full scale
    double peakDb = -120;
    // Step from the last sample to the first, against the sound's own large steps (99th
    // percentile): a loop whose end does not flow into its start shows a ratio above 1.
    double seamJump = 0;
    // Loudness of the quieter of the first and last 10 ms: a loop that opens or ends on the
    // encoder's silent padding has one near -120 dB.
    double edgeDb = -120;
    // Time of the first sample above a tenth of the peak: when the sound is first heard.
    double onsetSeconds = 0;
};

class Mp3Probe {
public:
    // Throws when the file cannot be opened or decoded.
    static Mp3Facts read(const std::filesystem::path& path);
};

}  // namespace assetgen
