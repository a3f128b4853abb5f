#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A version written MAJOR.MINOR.PATCH, optionally followed by "-" and a pre-release and by "+"
// and build metadata, each a dot-separated list of identifiers made of ASCII letters, digits and
// "-". Versions order by the three numbers, then by the pre-release (a version without one is
// greater), then by the build metadata (a version without any is smaller, so that a rebuild of
// a release counts as newer than the release).
struct semantic_version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // empty when there is none
    std::string build;        // empty when there is none

    // Throws std::runtime_error saying what is wrong when `text` is not exactly a version: no
    // leading "v", no spaces, no leading zeros in numbers other than build metadata.
    static semantic_version parse(std::string_view text);

    // The canonical text, the one `parse` reads back to the same version.
    std::string to_string() const;

    bool operator==(const semantic_version&) const = default;
};

// Two versions are equivalent only when their texts are equal.
std::strong_ordering operator<=>(const semantic_version& a, const semantic_version& b);

}  // namespace host
