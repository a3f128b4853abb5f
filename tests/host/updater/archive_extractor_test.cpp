/*
 * Runs extract_update_archive on archives built in memory and on one made by the system's tar. The
 * packer gives entries arbitrary paths, modes and link targets, and the fixture gives each test a
 * fresh sandbox with the extraction folder and a secret file side by side. Tests of accepted
 * archives check the files, modes and links that result. Refused archives sit in a table run by
 * one parameterized test, which checks the error's words and compares the sandbox outside the
 * extraction folder before and after.
 */
#include "host/updater/archive_extractor.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Packs entries into a tar archive in memory with libarchive's writer, which, unlike tar, writes
// any path and link target it is given.
class archive_packer {
public:
    enum class compression { gzip, none };

    explicit archive_packer(compression mode = compression::gzip)
        : writer(archive_write_new(), &archive_write_free) {
        archive_write_set_format_pax_restricted(writer.get());
        if (mode == compression::gzip) {
            archive_write_add_filter_gzip(writer.get());
        }
        // libarchive hands the address of `bytes` back to append as its sink on each write.
        archive_write_open(writer.get(), &bytes, nullptr, &append, nullptr);
    }

    // Entries are written at once, in call order, and each call returns the packer for chaining.
    // Cases that put a link before a file at or below the same path rely on that order.
    archive_packer& file(const std::string& path, const std::string& data, int mode = 0644) {
        return add(path, AE_IFREG, mode, data);
    }
    archive_packer& folder(const std::string& path) { return add(path, AE_IFDIR, 0755); }
    archive_packer& add_folder(const std::string& path, int mode) {
        return add(path, AE_IFDIR, mode);
    }
    archive_packer& fifo(const std::string& path) { return add(path, AE_IFIFO, 0644); }
    archive_packer& symlink(const std::string& path, const std::string& target) {
        return add(path, AE_IFLNK, 0777, "",
                   [&](archive_entry* entry) { archive_entry_set_symlink(entry, target.c_str()); });
    }
    // The entry has no data of its own, only the name of an earlier path. A later file() with the
    // same path then supplies contents for it.
    archive_packer& hardlink(const std::string& path, const std::string& target) {
        return add(path, AE_IFREG, 0644, "", [&](archive_entry* entry) {
            archive_entry_set_hardlink(entry, target.c_str());
        });
    }

    // Closing writes the end of the tar and flushes the gzip stream, so `bytes` is complete only
    // after it. Nothing can be added afterwards.
    std::string finish() {
        archive_write_close(writer.get());
        return bytes;
    }

    // A write callback that appends to the std::string it is given.
    static la_ssize_t append(archive*, void* sink, const void* data, size_t size) {
        static_cast<std::string*>(sink)->append(static_cast<const char*>(data), size);
        // Returning the full size tells libarchive that the whole block was taken.
        return static_cast<la_ssize_t>(size);
    }

private:
    archive_packer& add(const std::string& path, unsigned type, int mode,
                        const std::string& data = "",
                        const std::function<void(archive_entry*)>& extra = nullptr) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, path.c_str());
        archive_entry_set_filetype(entry, type);
        archive_entry_set_perm(entry, static_cast<mode_t>(mode));
        // The size goes into the tar header, so it must be set before the header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        // Runs after the common fields are set and before the header is written, so that the link
        // target ends up in the header.
        if (extra) {
            extra(entry);
        }
        // Only ARCHIVE_OK passes; a mere warning from libarchive throws as well.
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            throw std::runtime_error(archive_error_string(writer.get()));
        }
        archive_write_data(writer.get(), data.data(), data.size());
        archive_entry_free(entry);
        return *this;
    }

    // Must stay declared before `writer`: the constructor gives its address to libarchive, and
    // members are destroyed in reverse order, so the buffer is still there while the writer is
    // freed. The stored address also means that a packer can't be moved once built.
    std::string bytes;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer;
};

// `text` compressed with gzip, as it is, with no archive around it.
std::string gzip(const std::string& text) {
    std::string bytes;
    auto writer = std::unique_ptr<archive, decltype(&archive_write_free)>(archive_write_new(),
                                                                          &archive_write_free);
    // The raw format takes a single entry and writes its data without any header, so the entry
    // needs no path.
    archive_write_set_format_raw(writer.get());
    archive_write_add_filter_gzip(writer.get());
    archive_write_open(writer.get(), &bytes, nullptr, &archive_packer::append, nullptr);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(text.size()));
    archive_write_header(writer.get(), entry);
    archive_write_data(writer.get(), text.data(), text.size());
    archive_entry_free(entry);
    // The end of the gzip stream reaches `bytes` only here, so this must come before the return.
    archive_write_close(writer.get());
    return bytes;
}

// The bytes `tar -czf` makes of the folder Korvan.app under `source`.
std::string tar_gz(const fs::path& source) {
    // The archive lies beside Korvan.app, the only name given to tar, so it isn't packed into
    // itself.
    const auto archive_file = source / "bundle.tar.gz";
    const std::string command =
        "tar -czf '" + archive_file.string() + "' -C '" + source.string() + "' Korvan.app";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("tar failed: " + command);
    }
    return read_text(archive_file);
}

// Gives the same bytes on every run, because the seed is fixed. Gzip can hardly shrink them, so
// the archive stays about as large as the data.
std::string incompressible(std::size_t size) {
    std::mt19937 bits(7);
    std::string data(size, '\0');
    for (auto& byte : data) {
        byte = static_cast<char>(bits());
    }
    return data;
}

fs::perms mode_of(const fs::path& file) {
    // Doesn't follow a link, and includes the set-ID and sticky bits, so comparing with 0755 also
    // shows that those are gone.
    return fs::symlink_status(file).permissions();
}

// A bundle made by tar: folders, an executable, a private file, a link inside and a hard link.
std::string bundle_made_by_tar() {
    temp_folder source;
    const auto contents = source.path() / "Korvan.app" / "Contents";
    write_text(contents / "Info.plist", "<plist/>");
    write_text(contents / "MacOS" / "korvan", "#!/bin/sh\n");
    // Modes are set explicitly because those of newly created files depend on the umask.
    fs::permissions(contents / "MacOS" / "korvan", fs::perms(0755));
    write_text(contents / "Resources" / "data" / "levels" / "one.json", "{}");
    fs::permissions(contents / "Resources" / "data" / "levels" / "one.json", fs::perms(0600));
    fs::permissions(contents / "Resources" / "data", fs::perms(0750));
    // The target is relative to the link's own folder, so it means Resources/data/levels.
    fs::create_symlink("data/levels", contents / "Resources" / "current");
    // Both names share one inode, which tar stores as a file and a link entry.
    fs::create_hard_link(contents / "MacOS" / "korvan", contents / "MacOS" / "korvan-again");
    // The archive is read into memory before `source` is destroyed and its folder removed.
    return tar_gz(source.path());
}

// Every extraction runs in a sandbox: the extraction folder and, beside it, a file a hostile
// archive would like to reach.
struct ArchiveExtractorTest : ::testing::Test {
    // Must be declared first, since the two paths below are built from it.
    temp_folder sandbox;
    const fs::path destination = sandbox.path() / "extract";
    const fs::path secret = sandbox.path() / "secret";

    void SetUp() override {
        fs::create_directory(destination);
        write_text(secret, "untouched");
    }

    // Every path in the sandbox outside the extraction folder, with the file contents.
    std::map<std::string, std::string> outside() const {
        std::map<std::string, std::string> found;
        auto walk = fs::recursive_directory_iterator(sandbox.path());
        for (auto item = walk; item != fs::recursive_directory_iterator(); ++item) {
            // The extraction folder may change, so it is neither recorded nor entered; the walk
            // goes on with its siblings.
            if (item->path() == destination) {
                item.disable_recursion_pending();
                continue;
            }
            // Folders are recorded with empty text, so even a new empty folder outside makes the
            // maps differ.
            found[item->path().string()] = item->is_regular_file() ? read_text(item->path()) : "";
        }
        return found;
    }
};

TEST_F(ArchiveExtractorTest, ABundleMadeByTarLandsInTheFolderWithPermissionsAndLinksKept) {
    extract_update_archive(bundle_made_by_tar(), destination);

    const auto contents = destination / "Contents";
    // The bundle's own folder name is stripped: Korvan.app/Contents lands as Contents.
    EXPECT_FALSE(fs::exists(destination / "Korvan.app"));
    EXPECT_EQ(read_text(contents / "Info.plist"), "<plist/>");
    EXPECT_EQ(mode_of(contents / "MacOS" / "korvan"), fs::perms(0755));
    EXPECT_EQ(mode_of(contents / "Resources" / "data" / "levels" / "one.json"), fs::perms(0600));
    EXPECT_EQ(mode_of(contents / "Resources" / "data"), fs::perms(0750));
    EXPECT_EQ(fs::read_symlink(contents / "Resources" / "current"), "data/levels");
    // Reading through the link shows that it resolves in its new place, beyond having the right
    // target text.
    EXPECT_EQ(read_text(contents / "Resources" / "current" / "one.json"), "{}");
    // Holds only if both names are the same file; two equal copies would fail.
    EXPECT_TRUE(fs::equivalent(contents / "MacOS" / "korvan", contents / "MacOS" / "korvan-again"));
}

TEST_F(ArchiveExtractorTest, EmptyAndDotComponentsAndSetIdBitsStayInsideTheFolder) {
    // Empty and "." components drop out before the top folder is stripped, so
    // Korvan.app//etc/from-double-slash lands as etc/from-double-slash. "./Korvan.app" and
    // "Korvan.app" therefore count as the same top folder.
    const auto archive = archive_packer()
                             .folder("./Korvan.app/")
                             .file("Korvan.app//etc/from-double-slash", "a")
                             .file("./Korvan.app/./from-dot", "b")
                             .file("Korvan.app/set-user-id", "c", 04755)
                             .finish();
    extract_update_archive(archive, destination);

    EXPECT_EQ(read_text(destination / "etc" / "from-double-slash"), "a");
    EXPECT_EQ(read_text(destination / "from-dot"), "b");
    EXPECT_EQ(mode_of(destination / "set-user-id"), fs::perms(0755));
}

// Another account could change what the bundle runs.
TEST_F(ArchiveExtractorTest, NothingIsLeftWritableForOthers) {
    const auto archive = archive_packer()
                             .folder("Korvan.app/Contents")
                             .add_folder("Korvan.app/Contents/shared", 0777)
                             .file("Korvan.app/Contents/shared/open", "a", 0666)
                             .file("Korvan.app/Contents/sticky", "b", 01777)
                             .finish();
    extract_update_archive(archive, destination);

    // Only the write bit for others goes: 0777 becomes 0775 and 0666 becomes 0664. Group write
    // stays, which a umask of 022 would have removed, so these modes don't come from such a umask.
    // 01777 loses its sticky bit too.
    EXPECT_EQ(mode_of(destination / "Contents" / "shared"), fs::perms(0775));
    EXPECT_EQ(mode_of(destination / "Contents" / "shared" / "open"), fs::perms(0664));
    EXPECT_EQ(mode_of(destination / "Contents" / "sticky"), fs::perms(0775));
}

// A write that fails names the system's reason: here the file size limit, as a full disk would.
TEST_F(ArchiveExtractorTest, AFailedWriteSaysWhy) {
    const auto archive =
        archive_packer().file("Korvan.app/Contents/MacOS/korvan", incompressible(1 << 20)).finish();
    const auto extract_with_small_files = [&] {
        // Without this the signal would kill the process at the limit; ignored, it lets the write
        // fail with an error that can be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        // A lowered hard limit can't be raised again without privileges. EXPECT_EXIT runs this
        // lambda in a child process, so the limit doesn't touch the other tests.
        small.rlim_cur = small.rlim_max = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        try {
            extract_update_archive(archive, destination);
        } catch (const std::runtime_error& error) {
            // EXPECT_EXIT matches its pattern against the child's stderr, so the message has to be
            // printed there.
            std::fprintf(stderr, "%s\n", error.what());
            std::exit(1);
        }
        // Reached only if the extraction succeeds; status 0 then fails the expectation of 1.
        std::exit(0);
    };
    EXPECT_EXIT(extract_with_small_files(), ::testing::ExitedWithCode(1), "File too large");
}

// As the system's temporary folder is on some systems, the folder is reached through a link.
TEST_F(ArchiveExtractorTest, AFolderNamedThroughALinkIsUnpackedInto) {
    const auto linked = sandbox.path() / "linked";
    fs::create_directory_symlink(destination, linked);
    extract_update_archive(
        archive_packer().file("Korvan.app/Contents/Info.plist", "<plist/>").finish(), linked);
    // Read through the real folder, not the link, so a link replaced by a new folder would fail
    // here.
    EXPECT_EQ(read_text(destination / "Contents" / "Info.plist"), "<plist/>");
}

struct refused_case {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The archive's bytes; hostile ones may name the sandbox, the extraction folder's parent.
    std::string (*make)(const fs::path& sandbox);
    // A part of the message is enough. Cases whose paths lie in the sandbox leave the path out, as
    // it differs from run to run.
    const char* error;
};

const refused_case REFUSED_CASES[] = {
    {"ParentFirst",
     [](const fs::path&) { return archive_packer().file("../planted", "x").finish(); },
     "with a \"..\" component: ../planted"},
    {"Absolute",
     [](const fs::path& sandbox) {
         return archive_packer().file((sandbox / "planted").string(), "x").finish();
     },
     "with an absolute path"},
    {"ParentsAfterTheTopFolder",
     [](const fs::path&) {
         // The first ".." cancels Korvan.app and the second leaves the extraction folder, so the
         // path would mean `planted` in the sandbox.
         return archive_packer().file("Korvan.app/../../planted", "x").finish();
     },
     "with a \"..\" component: Korvan.app/../../planted"},
    {"SymlinkOutside",
     [](const fs::path&) {
         // With the top folder stripped, the link would be extract/out, and ../secret would be the
         // sandbox's secret file.
         return archive_packer().symlink("Korvan.app/out", "../secret").finish();
     },
     "link that leads outside the bundle: Korvan.app/out -> ../secret"},
    {"SymlinkAbsolute",
     [](const fs::path& sandbox) {
         return archive_packer().symlink("Korvan.app/out", (sandbox / "secret").string()).finish();
     },
     "link that leads outside the bundle"},
    {"SymlinkToAFolderOutsideThenAFileThroughIt",
     [](const fs::path&) {
         // Contents would point at the sandbox, so the second entry would land there as `planted`.
         return archive_packer()
             .symlink("Korvan.app/Contents", "..")
             .file("Korvan.app/Contents/planted", "x")
             .finish();
     },
     "link that leads outside the bundle: Korvan.app/Contents -> .."},
    {"SymlinkToAFolderInsideThenAFileThroughIt",
     [](const fs::path&) {
         // The link itself stays inside the bundle; what is refused is writing a file through it.
         return archive_packer()
             .folder("Korvan.app/real")
             .symlink("Korvan.app/Contents", "real")
             .file("Korvan.app/Contents/planted", "x")
             .finish();
     },
     "Cannot extract through symlink"},
    {"SymlinkLeavingThroughALaterSymlink",
     [](const fs::path&) {
         // By its text alone, a/b/.. is just a. Once a/b is a link to the top of the bundle, the
         // same text leads one folder above it. Each link looks harmless when it is read, and c
         // leads out only when both exist.
         return archive_packer()
             .folder("Korvan.app/a")
             .symlink("Korvan.app/c", "a/b/..")
             .symlink("Korvan.app/a/b", "..")
             .finish();
     },
     "link that leads outside the bundle: c -> a/b/.."},
    {"HardlinkAbsolute",
     [](const fs::path& sandbox) {
         // If the link were made, h and the secret would be one file, and the second entry would
         // carry new contents for it.
         return archive_packer()
             .hardlink("Korvan.app/h", (sandbox / "secret").string())
             .file("Korvan.app/h", "overwritten")
             .finish();
     },
     "link that leads outside the bundle: Korvan.app/h"},
    {"HardlinkWithParents",
     [](const fs::path&) {
         return archive_packer()
             .hardlink("Korvan.app/h", "Korvan.app/../../secret")
             .file("Korvan.app/h", "overwritten")
             .finish();
     },
     "link that leads outside the bundle: Korvan.app/h -> Korvan.app/../../secret"},
    {"HardlinkGivingASymlinkANewFolder",
     [](const fs::path&) {
         // From a/b, the target ../.. is the top of the bundle. The hard link gives the same
         // symlink a second name in a, one level higher, where ../.. lies outside.
         return archive_packer()
             .folder("Korvan.app/a/b")
             .symlink("Korvan.app/a/b/s", "../..")
             .hardlink("Korvan.app/a/t", "Korvan.app/a/b/s")
             .finish();
     },
     "link that leads outside the bundle: a/t -> ../.."},
    {"SecondTopLevelFolder",
     [](const fs::path&) {
         return archive_packer()
             .file("Korvan.app/Contents/Info.plist", "<plist/>")
             .file("Other.app/Contents/planted", "x")
             .finish();
     },
     "more than one top-level folder: Korvan.app and Other.app"},
    {"Fifo", [](const fs::path&) { return archive_packer().fifo("Korvan.app/pipe").finish(); },
     "not a file, folder or link: Korvan.app/pipe"},
    {"OnlyTheTopFolder",
     [](const fs::path&) { return archive_packer().folder("Korvan.app").finish(); },
     "holds no files"},
    {"TarWithoutGzip",
     [](const fs::path&) {
         // The tar inside is well formed, so the missing compression is the only reason to refuse
         // it.
         return archive_packer(archive_packer::compression::none)
             .file("Korvan.app/Contents/Info.plist", "<plist/>")
             .finish();
     },
     "not gzip-compressed"},
    {"NotAnArchive", [](const fs::path&) { return std::string("<html>Not Found</html>"); },
     "Unrecognized archive format"},
    {"GzipButNotTar", [](const fs::path&) { return gzip("<html>Not Found</html>"); },
     "Unrecognized archive format"},
    {"Truncated",
     [](const fs::path&) {
         const auto whole = archive_packer()
                                .file("Korvan.app/Contents/MacOS/korvan", incompressible(1 << 16))
                                .finish();
         // Random contents keep the compressed size near 64 KiB, so half of it ends within the
         // file's data. The expected "runcated" matches the word with or without a capital T.
         return whole.substr(0, whole.size() / 2);
     },
     "runcated"},
};

// Takes the sandbox and SetUp from the base fixture and adds one table row as the parameter.
struct ArchiveExtractorRefusalTest : ArchiveExtractorTest,
                                     ::testing::WithParamInterface<refused_case> {};

TEST_P(ArchiveExtractorRefusalTest, IsRefusedAndNothingOutsideTheFolderChanges) {
    const auto archive = GetParam().make(sandbox.path());
    // The snapshot has to be taken before the extraction; both maps then cover everything but the
    // extraction folder.
    const auto before = outside();

    try {
        extract_update_archive(archive, destination);
        // FAIL returns from the test, so the checks below run only after a refusal.
        FAIL() << "extracted";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().error));
    }

    EXPECT_EQ(outside(), before);
    // A hard link to the secret made inside the extraction folder wouldn't show in outside(), but
    // it would raise this count to 2.
    EXPECT_EQ(fs::hard_link_count(secret), 1U);
    // This walk includes the extraction folder, which outside() skips, so a planted file is found
    // there too.
    for (const auto& item : fs::recursive_directory_iterator(sandbox.path())) {
        EXPECT_NE(item.path().filename(), "planted") << item.path();
    }
}

// The name function makes a failing case show up as, say, Fifo instead of an index.
INSTANTIATE_TEST_SUITE_P(Archives, ArchiveExtractorRefusalTest, ::testing::ValuesIn(REFUSED_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace host
