#include <string>

#include "host/updater/privileged_mover.hpp"

namespace host {

std::string privileged_replace_script(const std::string& move) {
    // The paths arrive as arguments, never as part of the script, so no character in them is
    // interpreted by the shell. The old bundle is moved aside only once the copy is complete, and
    // moved back when the copy cannot take its place.
    return "staged=$(mktemp -d -- \"$3\") || exit 1\n"
           "if ! cp -R -p -- \"$1\" \"$staged/new\" || ! chown -R -- \"$4\" \"$staged/new\"; then\n"
           "  rm -rf -- \"$staged\"; exit 1\n"
           "fi\n"
           "if ! " +
           move +
           " -- \"$2\" \"$staged/old\"; then rm -rf -- \"$staged\"; exit 1; fi\n"
           "if " +
           move + " -- \"$staged/new\" \"$2\"; then rm -rf -- \"$staged\"; exit 0; fi\n" + move +
           " -- \"$staged/old\" \"$2\"\n"
           "rm -rf -- \"$staged\"\n"
           "exit 1\n";
}

}  // namespace host
