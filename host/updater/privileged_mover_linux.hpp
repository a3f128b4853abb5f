#pragma once

#include "host/updater/privileged_mover.hpp"

namespace host {

// Runs the replacement as one POSIX shell script through pkexec, which asks for an
// administrator's password once. Every path is an argument of its own, so no character in it is
// interpreted by a shell or taken as an option.
class pkexec_mover final : public privileged_mover {
public:
    privileged_outcome replace_bundle(const std::filesystem::path& new_bundle,
                                      const std::filesystem::path& install_location) override;
};

}  // namespace host
