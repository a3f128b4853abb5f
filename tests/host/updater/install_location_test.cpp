/*
 * Checks how find_install_location maps an executable's path to the application bundle around it,
 * or to no bundle plus a reason. The first test lays out each row of a table in a fresh temporary
 * folder and compares the answer with the row's expected bundle. The second runs the bundle-making
 * script on a real build, then asks both find_install_location and restart_target about the
 * result. Expected paths start from canonical ones, so a symbolic link in the temporary folder's
 * own path cannot make two names of one place differ.
 */
#include "host/updater/install_location.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/restart.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// One folder layout and the answer expected for it. Paths are relative to the root of the case's
// temporary folder, except a link's target, which counts from the folder that holds the link.
struct location_case {
    std::string name;
    std::vector<std::string> files;                          // made empty, folders on the way
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::string executable;
    std::optional<std::string> bundle;  // none when the program is not in a bundle
};

// Several rows take one condition away from the first: the .app suffix, Info.plist, the executable
// itself, or its place directly in Contents/MacOS. The two link rows show that links are followed
// before the bundle is looked for: bin/korvan leads into Korvan.app and gives it, while the link
// inside Fake.app leads out to build/korvan and gives none.
const std::vector<location_case> CASES = {
    {"inside a bundle",
     {"Korvan.app/Contents/Info.plist", "Korvan.app/Contents/MacOS/korvan"},
     {},
     "Korvan.app/Contents/MacOS/korvan",
     "Korvan.app"},
    {"a bundle inside another bundle is the inner one",
     {"Outer.app/Contents/Info.plist",
      "Outer.app/Contents/Resources/Korvan.app/Contents/Info.plist",
      "Outer.app/Contents/Resources/Korvan.app/Contents/MacOS/korvan"},
     {},
     "Outer.app/Contents/Resources/Korvan.app/Contents/MacOS/korvan",
     "Outer.app/Contents/Resources/Korvan.app"},
    {"a program below a bundle's MacOS folder is not its executable",
     {"Korvan.app/Contents/Info.plist", "Korvan.app/Contents/MacOS/helpers/korvan"},
     {},
     "Korvan.app/Contents/MacOS/helpers/korvan",
     std::nullopt},
    {"spaces and quotes in the path",
     {"My 'Games' \"here\"/Korvan's Beta.app/Contents/Info.plist",
      "My 'Games' \"here\"/Korvan's Beta.app/Contents/MacOS/korvan"},
     {},
     "My 'Games' \"here\"/Korvan's Beta.app/Contents/MacOS/korvan",
     "My 'Games' \"here\"/Korvan's Beta.app"},
    {"a build folder", {"build/korvan"}, {}, "build/korvan", std::nullopt},
    {"a bundle without Info.plist",
     {"Korvan.app/Contents/MacOS/korvan"},
     {},
     "Korvan.app/Contents/MacOS/korvan",
     std::nullopt},
    {"a bundle-shaped folder not named .app",
     {"Korvan/Contents/Info.plist", "Korvan/Contents/MacOS/korvan"},
     {},
     "Korvan/Contents/MacOS/korvan",
     std::nullopt},
    {"a link to the executable in a bundle",
     {"Korvan.app/Contents/Info.plist", "Korvan.app/Contents/MacOS/korvan"},
     {{"bin/korvan", "../Korvan.app/Contents/MacOS/korvan"}},
     "bin/korvan",
     "Korvan.app"},
    {"a link in a bundle to a build folder's executable",
     {"Fake.app/Contents/Info.plist", "build/korvan"},
     {{"Fake.app/Contents/MacOS/korvan", "../../../build/korvan"}},
     "Fake.app/Contents/MacOS/korvan",
     std::nullopt},
    {"a missing executable",
     {"Korvan.app/Contents/Info.plist"},
     {},
     "Korvan.app/Contents/MacOS/korvan",
     std::nullopt},
};

TEST(InstallLocation, TheBundleToReplaceOrNoneWithAReason) {
    for (const auto& example : CASES) {
        SCOPED_TRACE(example.name);
        const temp_folder folder;
        const fs::path root = fs::canonical(folder.path());
        for (const auto& file : example.files) {
            fs::create_directories((root / file).parent_path());
            write_text(root / file, "");
        }
        for (const auto& [link, target] : example.links) {
            fs::create_directories((root / link).parent_path());
            fs::create_symlink(target, root / link);
        }
        const install_location found = find_install_location(root / example.executable);
        // A bundle and a reason exclude each other: with a bundle the reason must be empty,
        // without one it must say something.
        if (example.bundle) {
            EXPECT_EQ(found.bundle, root / *example.bundle);
            EXPECT_EQ(found.reason_for_none, "");
        } else {
            EXPECT_EQ(found.bundle, std::nullopt);
            EXPECT_NE(found.reason_for_none, "");
        }
    }
}

// The bundle that tools/make_bundle.sh lays out from the built game is found as the install
// location, and restart reads the executable's name from its Info.plist.
TEST(InstallLocation, ABundleMadeFromTheBuiltGame) {
    const temp_folder folder;
    // Both environment variables must be set, because a std::string cannot be built from the null
    // that getenv returns for a missing name. The single quotes keep a path with spaces one shell
    // argument.
    const std::string command = "'" + std::string(std::getenv("KORVAN_SOURCE_DIR")) +
                                "/tools/make_bundle.sh' '" +
                                std::string(std::getenv("KORVAN_BUILD_DIR")) + "' '" +
                                folder.path().string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path bundle = fs::canonical(folder.path() / "Korvan.app");
    const fs::path executable = bundle / "Contents" / "MacOS" / "korvan";
    EXPECT_EQ(find_install_location(executable).bundle, bundle);
    // A renamed executable shows that the name comes from the property list.
    fs::rename(executable, bundle / "Contents" / "MacOS" / "korvan-old");
    // The empty file takes the old name again, so that the name read from the property list leads
    // to a file that exists.
    write_text(executable, "");
    EXPECT_EQ(restart_target(bundle / "Contents" / "MacOS" / "korvan-old"), executable);
}

}  // namespace
}  // namespace host
