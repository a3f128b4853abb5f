/*
 * Installs a new bundle over an old one in real folders, once for each pairing of a table row and
 * a swap method. A run builds both bundles, snapshots them, takes away folder permissions where
 * the row asks for it, installs, and puts the permissions back before it compares. The
 * administrator is a fake that counts its calls and runs the real replacement script, so the
 * script is tested together with the installer. A success must leave the new tree and a failure
 * the old one, with nothing else beside it.
 */
#include "host/updater/bundle_installer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

// POSIX has the program declare this itself; the spawn below hands it on so that the shell gets
// this process's environment.
extern char** environ;

#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/folder_snapshot.hpp"
#include "tests/host/updater/permission_bits_enforced.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The version goes into both files, so bundles of different versions give different snapshots.
void make_bundle(const fs::path& bundle, const std::string& version) {
    write_text(bundle / "Contents/Info.plist", "<plist>" + version + "</plist>");
    write_text(bundle / "Contents/MacOS/korvan", "#!/bin/sh\necho " + version + "\n");
    // Set exactly, whatever the umask left, because snapshots record permission bits as well as
    // content.
    fs::permissions(bundle / "Contents/MacOS/korvan", fs::perms(0755), fs::perm_options::replace);
}

// Plays the administrator: answers with the scripted outcome and, when it is `done`, runs the
// real replacement script in a shell of its own, with the read-only folder writable for it as
// it is for an administrator.
class scripted_admin final : public privileged_mover {
public:
    explicit scripted_admin(privileged_outcome scripted) : outcome(scripted) {}

    privileged_outcome replace_bundle(const fs::path& new_bundle,
                                      const fs::path& install_location) override {
        // Counted before the outcome is looked at, so a cancelled or failed request is a call too.
        ++calls;
        if (outcome != privileged_outcome::done) {
            return outcome;
        }
        // With -T, mv takes the target as the final name and never moves the source into a folder
        // already standing there.
        const std::string script = privileged_replace_script("mv -T");
        const std::string staged = (install_location.parent_path() / ".korvan-update-XXXXXX");
        const std::string owner = std::to_string(::getuid()) + ":" + std::to_string(::getgid());
        // The word after the script becomes $0, so the two paths, the staging template and the
        // owner arrive as $1 to $4. They are arguments and not script text, so a folder named
        // "Bob's $(games)" needs no quoting here.
        std::vector<std::string> words{
            "sh",   "-c", script, "sh", new_bundle.string(), install_location.string(),
            staged, owner};
        // Holds pointers into the strings of `words`, which must stay unchanged until the spawn;
        // the list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // Writable for the moment, should the tests not run as root.
        const fs::path parent = install_location.parent_path();
        // Remembered so that the folder is read-only again for the caller: 0555 becomes 0755 for
        // the script and then 0555 once more.
        const fs::perms mode = fs::status(parent).permissions();
        fs::permissions(parent, fs::perms::owner_write, fs::perm_options::add);
        pid_t child = 0;
        // Stays -1 when the shell cannot be started, which WIFEXITED does not take for a normal
        // exit, so the outcome is `failed`.
        int status = -1;
        if (::posix_spawnp(&child, "sh", nullptr, nullptr, argv.data(), environ) == 0) {
            ::waitpid(child, &status, 0);
        }
        fs::permissions(parent, mode, fs::perm_options::replace);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? privileged_outcome::done
                                                             : privileged_outcome::failed;
    }

    int calls = 0;

private:
    privileged_outcome outcome;
};

// One row of the table. The admin outcome matters only in rows that expect a call; the others just
// carry `done`.
struct install_case {
    const char* name;
    const char* parent;     // the folder holding the installed bundle
    bool parent_read_only;  // the user cannot rename the bundle
    bool new_bundle_stuck;  // the new bundle's folder cannot be left, so it cannot move
    privileged_outcome admin_outcome;
    int expected_admin_calls;
    const char* expected_error;  // empty: the install succeeds
};

void PrintTo(const install_case& test, std::ostream* out) {
    *out << test.name;
}

using enum privileged_outcome;

const install_case install_cases[] = {
    {"plain replacement", "Apps", false, false, done, 0, ""},
    {"path with spaces and a quote", "My Apps/Bob's games", false, false, done, 0, ""},
    {"admin replaces a bundle in a read-only folder", "Apps", true, false, done, 1, ""},
    {"admin path with spaces and a quote", "My Apps/Bob's $(games)", true, false, done, 1, ""},
    {"admin cancelled", "Apps", true, false, cancelled, 1, "Failed to move the new app into place"},
    {"admin command failed", "Apps", true, false, failed, 1,
     "Failed to move the new app into place"},
    {"new bundle cannot move beside the old", "Apps", false, true, done, 0, "Permission denied"},
};

using swap_method = bundle_installer::swap_method;

class bundle_installer_test
    : public ::testing::TestWithParam<std::tuple<install_case, swap_method>> {};

TEST_P(bundle_installer_test, replaces_the_bundle_or_leaves_the_old_one_intact) {
    const install_case& test = std::get<0>(GetParam());
    const swap_method method = std::get<1>(GetParam());
    const temp_folder root;
    const fs::path parent = root.path() / test.parent;
    const fs::path installed = parent / "Korvan.app";
    make_bundle(installed, "0.1.13");
    const fs::path staging = root.path() / "staging";
    const fs::path fresh = staging / "extracted";
    make_bundle(fresh, "0.1.14");
    // The success check expects 0755, so that mode has to come from the install. Snapshots list
    // what lies below the bundle folder and not the folder's own mode, which is why it is checked
    // apart.
    fs::permissions(fresh, fs::perms(0700), fs::perm_options::replace);
    const auto old_tree = snapshot(installed);
    const auto new_tree = snapshot(fresh);

    scripted_admin admin(test.admin_outcome);
    std::string error;
    {
        const permission_bits_enforced enforced;
        if (test.parent_read_only) {
            // Renaming an entry takes write permission on the folder that holds it, so this blocks
            // the swap for the user but not for the administrator.
            fs::permissions(parent, fs::perms(0555), fs::perm_options::replace);
        }
        if (test.new_bundle_stuck) {
            // Here the source side is blocked: `fresh` cannot leave `staging`, and the row expects
            // the error without any call to the administrator.
            fs::permissions(staging, fs::perms(0555), fs::perm_options::replace);
        }
        try {
            bundle_installer(admin, method).install(fresh, installed);
        } catch (const std::runtime_error& failure) {
            error = failure.what();
        }
        // Reached after a failed install too, as the error is caught above; both modes are reset
        // whether or not the row changed them.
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
    // A stuck bundle has to stay where it is. In the other rows it must be gone, even after the
    // administrator cancelled or failed.
    if (!test.new_bundle_stuck) {
        EXPECT_FALSE(fs::exists(fresh));
    }
}

// Seven rows times two swap methods make fourteen tests.
INSTANTIATE_TEST_SUITE_P(
    cases, bundle_installer_test,
    ::testing::Combine(::testing::ValuesIn(install_cases),
                       ::testing::Values(swap_method::exchange, swap_method::journal)),
    [](const auto& param_info) {
        // GoogleTest wants unique names of letters, digits and underscores: "admin cancelled" with
        // the journal method becomes "admin_cancelled_journal". Row names must therefore still
        // differ once punctuation is replaced.
        std::string name = std::get<0>(param_info.param).name;
        name += std::get<1>(param_info.param) == swap_method::exchange ? " exchange" : " journal";
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

}  // namespace
}  // namespace host
