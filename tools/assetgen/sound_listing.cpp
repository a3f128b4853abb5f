/*
 * Lists the MP3 files under a folder as a text table: it collects the paths, sorts them, then
 * probes and prints one file at a time.
 */
#include "tools/assetgen/sound_listing.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/assetgen/mp3_probe.hpp"

namespace assetgen {

void SoundListing::print(const std::filesystem::path& root, std::ostream& out) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // The match is case-sensitive, so a file ending in ".MP3" is left out.
        if (entry.path().extension() == ".mp3") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting keeps two listings comparable.
    std::sort(files.begin(), files.end());
    out << "path                               length   rms dB  peak dB  edge dB  seam  kbytes\n";
    for (const auto& file : files) {
        const Mp3Facts f = Mp3Probe::read(file);
        char line[200];
        // A row too long for the buffer is cut off, not written past its end.
        std::snprintf(line, sizeof line, "%-34s %7.2f s %7.1f %8.1f %8.1f %5.1f %7.1f\n",
                      std::filesystem::relative(file, root).c_str(), f.seconds, f.rmsDb, f.peakDb,
                      f.edgeDb, f.seamJump,
                      static_cast<double>(std::filesystem::file_size(file)) / 1024.0);
        out << line;
    }
}

}  // namespace assetgen
