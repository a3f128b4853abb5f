#include "host/updater/bundle_installer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/folder_snapshot.hpp"
#include "tests/host/updater/permission_bits_enforced.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

void make_bundle(const fs::path& bundle, const std::string& version) {
    write_text(bundle / "Contents/Info.plist", "<plist>" + version + "</plist>");
    write_text(bundle / "Contents/MacOS/korvan", "#!/bin/sh\necho " + version + "\n");
    fs::permissions(bundle / "Contents/MacOS/korvan", fs::perms(0755), fs::perm_options::replace);
}

// Plays the administrator: each call takes the next scripted outcome and, when it is `done`,
// makes the change with the folders involved writable for a moment.
class scripted_admin final : public privileged_mover {
public:
    explicit scripted_admin(std::vector<privileged_outcome> outcomes)
        : script(std::move(outcomes)) {}

    privileged_outcome move(const fs::path& from, const fs::path& to) override {
        calls.push_back("move");
        return next([&] { fs::rename(from, to); }, {from.parent_path(), to.parent_path()});
    }
    privileged_outcome remove_all(const fs::path& path) override {
        calls.push_back("remove_all");
        return next([&] { fs::remove_all(path); }, {path.parent_path()});
    }

    std::vector<std::string> calls;

private:
    template <typename change>
    privileged_outcome next(change make, const std::vector<fs::path>& folders) {
        if (calls.size() > script.size()) {
            ADD_FAILURE() << "unscripted administrator call";
            return privileged_outcome::failed;
        }
        const privileged_outcome outcome = script[calls.size() - 1];
        if (outcome == privileged_outcome::done) {
            std::vector<fs::perms> modes;
            for (const fs::path& folder : folders) {
                modes.push_back(fs::status(folder).permissions());
                fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
            }
            make();
            for (std::size_t i = 0; i < folders.size(); ++i) {
                fs::permissions(folders[i], modes[i], fs::perm_options::replace);
            }
        }
        return outcome;
    }

    std::vector<privileged_outcome> script;
};

struct install_case {
    const char* name;
    const char* parent;     // the folder holding the installed bundle
    bool parent_read_only;  // the user cannot rename the bundle
    bool new_bundle_stuck;  // the new bundle's folder cannot be left, so it cannot move
    std::vector<privileged_outcome> admin_outcomes;
    std::vector<std::string> expected_admin_calls;
    const char* expected_error;  // empty: the install succeeds
};

void PrintTo(const install_case& test, std::ostream* out) {
    *out << test.name;
}

using enum privileged_outcome;

const install_case install_cases[] = {
    {"plain replacement", "Apps", false, false, {}, {}, ""},
    {"path with spaces and a quote", "My Apps/Bob's games", false, false, {}, {}, ""},
    {"admin replaces a bundle in a read-only folder",
     "Apps",
     true,
     false,
     {done, done, done},
     {"move", "move", "remove_all"},
     ""},
    {"admin path with spaces and a quote",
     "My Apps/Bob's games",
     true,
     false,
     {done, done, done},
     {"move", "move", "remove_all"},
     ""},
    {"admin cancelled",
     "Apps",
     true,
     false,
     {cancelled},
     {"move"},
     "Failed to move the new app into place"},
    {"admin command failed",
     "Apps",
     true,
     false,
     {failed},
     {"move"},
     "Failed to move the new app into place"},
    {"admin moved the old aside but not the new in: old moved back",
     "Apps",
     true,
     false,
     {done, failed, done},
     {"move", "move", "move"},
     "Failed to move the new app into place"},
    {"new bundle cannot move after the old was moved aside: old moved back",
     "Apps",
     false,
     true,
     {},
     {},
     "Permission denied"},
};

class bundle_installer_test : public ::testing::TestWithParam<install_case> {};

TEST_P(bundle_installer_test, replaces_the_bundle_or_leaves_the_old_one_intact) {
    const install_case& test = GetParam();
    const temp_folder root;
    const fs::path parent = root.path() / test.parent;
    const fs::path installed = parent / "Korvan.app";
    make_bundle(installed, "0.1.13");
    const fs::path staging = root.path() / "staging";
    const fs::path fresh = staging / "extracted";
    make_bundle(fresh, "0.1.14");
    fs::permissions(fresh, fs::perms(0700), fs::perm_options::replace);
    const auto old_tree = snapshot(installed);
    const auto new_tree = snapshot(fresh);

    scripted_admin admin(test.admin_outcomes);
    std::string error;
    {
        const permission_bits_enforced enforced;
        if (test.parent_read_only) {
            fs::permissions(parent, fs::perms(0555), fs::perm_options::replace);
        }
        if (test.new_bundle_stuck) {
            fs::permissions(staging, fs::perms(0555), fs::perm_options::replace);
        }
        try {
            bundle_installer(admin).install(fresh, installed);
        } catch (const std::runtime_error& failure) {
            error = failure.what();
        }
        fs::permissions(parent, fs::perms(0755), fs::perm_options::replace);
        fs::permissions(staging, fs::perms(0755), fs::perm_options::replace);
    }

    EXPECT_EQ(admin.calls, test.expected_admin_calls);
    if (*test.expected_error == '\0') {
        EXPECT_EQ(error, "");
        EXPECT_EQ(fs::status(installed).permissions(), fs::perms(0755));
        EXPECT_EQ(snapshot(installed), new_tree);
    } else {
        EXPECT_THAT(error, HasSubstr(test.expected_error));
        EXPECT_EQ(snapshot(installed), old_tree);
    }
    // Neither a backup nor the extracted bundle is left behind.
    EXPECT_THAT(names_in(parent), ElementsAreArray({"Korvan.app"}));
    if (!test.new_bundle_stuck) {
        EXPECT_FALSE(fs::exists(fresh));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, bundle_installer_test, ::testing::ValuesIn(install_cases),
                         [](const ::testing::TestParamInfo<install_case>& param_info) {
                             std::string name = param_info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace host
