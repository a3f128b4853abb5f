#include "host/updater/update_leftovers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/updater/folder_lock.hpp"
#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/folder_snapshot.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

struct UpdateLeftoversTest : ::testing::Test {
    temp_folder root;
    const fs::path bundle = root.path() / "Korvan.app";
    const fs::path unpacked = root.path() / ".korvan-update-AbC123";
    const fs::path previous = root.path() / ".korvan-update-AbC123.previous";

    static void make_bundle(const fs::path& where, const std::string& version) {
        write_text(where / "Contents" / "version", version);
    }
    void write_journal() { write_text(update_leftovers::journal_of(bundle), unpacked.filename()); }
    std::string installed() const { return read_text(bundle / "Contents" / "version"); }
};

// The journal's first rename was done: the old bundle is aside, the new one not yet in place.
TEST_F(UpdateLeftoversTest, ASwapCutBetweenItsRenamesIsFinishedWithTheNewBundle) {
    make_bundle(previous, "old");
    make_bundle(unpacked, "new");
    write_journal();
    update_leftovers::recover(bundle);
    EXPECT_EQ(installed(), "new");
    EXPECT_THAT(names_in(root.path()), ElementsAre("Korvan.app"));
}

TEST_F(UpdateLeftoversTest, WithoutTheNewBundleThePreviousOneGoesBack) {
    make_bundle(previous, "old");
    write_journal();
    update_leftovers::recover(bundle);
    EXPECT_EQ(installed(), "old");
    EXPECT_THAT(names_in(root.path()), ElementsAre("Korvan.app"));
}

// Cut before the first rename or after the second: the bundle in place stays.
TEST_F(UpdateLeftoversTest, ABundleInPlaceStaysAndTheRestGoes) {
    make_bundle(bundle, "in place");
    make_bundle(unpacked, "new");
    make_bundle(previous, "old");
    write_journal();
    update_leftovers::recover(bundle);
    EXPECT_EQ(installed(), "in place");
    EXPECT_THAT(names_in(root.path()), ElementsAre("Korvan.app"));
}

// Another installation is unpacking into its folder: it stays; other names are never touched.
TEST_F(UpdateLeftoversTest, AFolderInUseAndOtherFilesStay) {
    make_bundle(bundle, "in place");
    make_bundle(unpacked, "being unpacked");
    make_bundle(root.path() / ".korvan-update-stale1", "stale");
    write_text(root.path() / ".korvan-update-file", "not a folder");
    make_bundle(root.path() / "Other.app", "other");
    const folder_lock in_use(unpacked, folder_lock::wait::no);
    ASSERT_TRUE(in_use.taken());
    update_leftovers::recover(bundle);
    EXPECT_THAT(names_in(root.path()), UnorderedElementsAre("Korvan.app", ".korvan-update-AbC123",
                                                            ".korvan-update-file", "Other.app"));
}

// A journal naming anything but an update folder beside the bundle is not followed.
TEST_F(UpdateLeftoversTest, AJournalNamingAnotherPlaceIsNotFollowed) {
    make_bundle(root.path() / "elsewhere", "elsewhere");
    write_text(update_leftovers::journal_of(bundle), "../elsewhere");
    update_leftovers::recover(bundle);
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_EQ(read_text(root.path() / "elsewhere" / "Contents" / "version"), "elsewhere");
}

}  // namespace
}  // namespace host
