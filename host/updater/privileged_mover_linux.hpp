#pragma once

#include "host/updater/privileged_mover.hpp"

namespace host {

// Runs mv and rm through pkexec, which asks for an administrator's password. Every path is its
// own argument after "--", so no character in it is interpreted by a shell or taken as an option.
class pkexec_mover final : public privileged_mover {
public:
    privileged_outcome move(const std::filesystem::path& from,
                            const std::filesystem::path& to) override;
    privileged_outcome remove_all(const std::filesystem::path& path) override;
};

}  // namespace host
