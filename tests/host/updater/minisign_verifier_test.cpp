/*
 * Runs verify_minisign on signatures and keys produced by the minisign command, and on damaged
 * copies of them. For each test the fixture makes two key pairs and signs one archive in both the
 * hashed and the plain form, keeping the files' texts in memory. Small helpers split such a text
 * into lines, swap a line or some decoded bytes, and join it again. The tests wrap the results in
 * base64 once more and pass them to a table-driven check, which compares each outcome with an
 * exact error message.
 */
#include "host/updater/minisign_verifier.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"
#include "tests/host/updater/base64_text.hpp"

namespace host {
namespace {

// Expected when the key ids agree but the signature does not match the data, the key or the
// trusted comment. When the ids already differ, the next message is expected instead.
const std::string VERIFICATION_FAILED = "The signature verification failed";
const std::string DIFFERENT_KEY =
    "The signature was created with a different key than the one provided";
const std::string UNSUPPORTED = "This signature algorithm is not supported by this implementation";
const std::string INVALID_ENCODING = "Invalid encoding in minisign data";
const std::string NOT_TEXT =
    "The signature could not be decoded: it must be the base64 text of the signature file";

using host::testing::base64;

// The buffer starts as long as the text, which is enough because four symbols decode to at most
// three bytes, and is then cut to the size the decoder reports. With no end pointer passed, the
// decoder also fails on trailing text it could not use. A failure throws, so a broken fixture is
// not mistaken for a refusal by the verifier.
std::string unbase64(std::string_view text) {
    std::string bytes(text.size(), '\0');
    std::size_t size = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw std::runtime_error("test fixture is not base64: " + std::string(text));
    }
    bytes.resize(size);
    return bytes;
}

// Text after the last newline is not returned: "a\nb" gives only "a". So joined restores a text
// exactly only if that text ends in a newline.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The end is added after the last line too, as lines_of needs it. Passing "\r\n" turns a file into
// its CRLF form.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    for (const auto& line : lines) {
        text += line + end;
    }
    return text;
}

std::string with_line(const std::string& text, std::size_t index, const std::string& line) {
    auto lines = lines_of(text);
    lines.at(index) = line;
    return joined(lines);
}

// Needs at least one complete line, since pop_back on an empty vector is undefined. A signature
// file is left with three lines, a key file with its comment only.
std::string without_last_line(const std::string& text) {
    auto lines = lines_of(text);
    lines.pop_back();
    return joined(lines);
}

// The file with the bytes behind its base64 line `index` overwritten from `offset` on.
std::string with_bytes(const std::string& text, std::size_t index, std::size_t offset,
                       std::string_view replacement) {
    // A replacement that fits inside the decoded bytes keeps their number, so the line stays well
    // formed and only its meaning changes. Two bytes at offset 0 change the algorithm, eight bytes
    // at offset 2 the key id.
    std::string bytes = unbase64(lines_of(text).at(index));
    bytes.replace(offset, replacement.size(), replacement);
    return with_line(text, index, base64(bytes));
}

std::string key_id_of(const std::string& file_text) {
    return unbase64(lines_of(file_text).at(1)).substr(2, 8);
}

// Two key pairs and signatures made by the minisign command in a fresh folder.
class MinisignVerifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As 7 and 256 share no factor, the values run through all 256 bytes before they repeat,
        // so the data holds zero bytes and newlines too.
        for (int i = 0; i < 3000; ++i) {
            archive.push_back(static_cast<char>(i * 7 % 256));
        }
        key = make_key("main");
        other_key = make_key("other");
        hashed = sign(archive, "main", false);
        legacy = sign(archive, "main", true);
    }

    // Input comes from /dev/null, so a command that asks something gets end of input instead of
    // waiting. A failed ASSERT_EQ leaves only this function; the caller still goes on to read the
    // output file.
    void run(const std::string& command) {
        ASSERT_EQ(std::system((command + " </dev/null >/dev/null 2>&1").c_str()), 0) << command;
    }

    // The -W option makes a key pair without a password, so signing needs no prompt. Only the
    // public key's text is returned; the secret key stays in the folder, where sign finds it by
    // the same name.
    std::string make_key(const std::string& name) {
        const auto stem = (folder.path() / name).string();
        run("minisign -G -W -p '" + stem + ".pub' -s '" + stem + ".key'");
        return read_text(stem + ".pub");
    }

    // The text of the .minisig file: "ED" (hashed) or, when `plain`, "Ed".
    std::string sign(const std::string& data, const std::string& key_name, bool plain) {
        // The counter gives each signed file a name of its own, so a later signature does not
        // replace an earlier .minisig file.
        const auto file = (folder.path() / ("file" + std::to_string(++signed_files))).string();
        write_text(file, data);
        const auto key_file = (folder.path() / (key_name + ".key")).string();
        run(std::string("minisign -S ") + (plain ? "-l " : "") + "-s '" + key_file + "' -m '" +
            file + "'");
        return read_text(file + ".minisig");
    }

    // The signature and key fields normally hold the base64 of a whole file's text, whose second
    // line is itself base64. Some rows put malformed text there instead.
    struct signature_case {
        std::string name;
        std::string data;
        std::string signature_base64;
        std::string key_base64;
        std::string error;  // empty when the signature is accepted
    };

    // An accepted signature passes only if the row expects no error, and a refused one only if the
    // message is equal. Another type of exception is not caught here and fails the test, leaving
    // later rows unchecked.
    static void check(const std::vector<signature_case>& cases) {
        for (const auto& c : cases) {
            const auto bytes = std::as_bytes(std::span(c.data.data(), c.data.size()));
            try {
                verify_minisign(bytes, c.signature_base64, c.key_base64);
                EXPECT_EQ(c.error, "") << c.name << ": accepted";
            } catch (const signature_error& error) {
                EXPECT_EQ(error.what(), c.error) << c.name;
            }
        }
    }

    temp_folder folder;
    int signed_files = 0;
    std::string archive;
    std::string key;
    std::string other_key;
    std::string hashed;
    std::string legacy;
};

TEST_F(MinisignVerifierTest, RealSignaturesHoldOnlyForTheirDataKeyAndTrustedComment) {
    ASSERT_FALSE(HasFailure());
    std::string tampered = archive;
    tampered[1500] ^= 0x01;
    const std::string comment = "trusted comment: timestamp:0\tfile:other.tar.gz";
    // The other key's public key, but under the main key's id.
    const std::string impostor = with_bytes(other_key, 1, 2, key_id_of(key));

    // The untrusted comment may change because no signature covers it, while the global signature
    // covers the trusted one. Relabelling ED as Ed fails because a signature made over the data's
    // hash is then checked against the data itself. The impostor row passes the comparison of key
    // ids and so reaches the signature check.
    check({
        {"hashed ED", archive, base64(hashed), base64(key), ""},
        {"plain Ed", archive, base64(legacy), base64(key), ""},
        {"empty file signed ED", "", base64(sign("", "main", false)), base64(key), ""},
        {"empty file signed Ed", "", base64(sign("", "main", true)), base64(key), ""},
        {"CRLF line ends", archive, base64(joined(lines_of(hashed), "\r\n")),
         base64(joined(lines_of(key), "\r\n")), ""},
        {"UTF-8 untrusted comment", archive,
         base64(with_line(hashed, 0, "untrusted comment: Korvan \u00a5 \U0001F680")), base64(key),
         ""},
        {"tampered data, ED", tampered, base64(hashed), base64(key), VERIFICATION_FAILED},
        {"tampered data, Ed", tampered, base64(legacy), base64(key), VERIFICATION_FAILED},
        {"empty data", "", base64(hashed), base64(key), VERIFICATION_FAILED},
        {"tampered trusted comment, ED", archive, base64(with_line(hashed, 2, comment)),
         base64(key), VERIFICATION_FAILED},
        {"tampered trusted comment, Ed", archive, base64(with_line(legacy, 2, comment)),
         base64(key), VERIFICATION_FAILED},
        {"ED signature relabelled Ed", archive, base64(with_bytes(hashed, 1, 0, "Ed")), base64(key),
         VERIFICATION_FAILED},
        {"other key under the same id", archive, base64(hashed), base64(impostor),
         VERIFICATION_FAILED},
        {"signed with the other key", archive, base64(sign(archive, "other", false)), base64(key),
         DIFFERENT_KEY},
        {"other key given", archive, base64(hashed), base64(other_key), DIFFERENT_KEY},
    });
}

TEST_F(MinisignVerifierTest, MalformedSignaturesAndKeysAreRefusedWithTheirReason) {
    ASSERT_FALSE(HasFailure());
    // Cutting four symbols removes three bytes, 74 - 3 = 71, and leaves valid base64. The
    // algorithm letters go with them, so the row also expects the length to be refused before the
    // algorithm is judged.
    const std::string short_line = lines_of(hashed)[1].substr(4);
    // The 63 and 41 byte rows are one short of a 64-byte signature and a 42-byte key line. Offsets
    // count from zero in the outer base64: "YWI" lacks its padding at 3, and "YWI==" has one '='
    // too many at 4. The last four rows are valid base64 whose bytes are not valid UTF-8.
    check({
        {"signature algorithm EX", archive, base64(with_bytes(hashed, 1, 0, "EX")), base64(key),
         UNSUPPORTED},
        {"key algorithm Xd", archive, base64(hashed), base64(with_bytes(key, 1, 0, "Xd")),
         UNSUPPORTED},
        {"signature of three lines", archive, base64(without_last_line(hashed)), base64(key),
         INVALID_ENCODING},
        {"signature line 71 bytes", archive, base64(with_line(hashed, 1, short_line)), base64(key),
         INVALID_ENCODING},
        {"signature line not base64", archive, base64(with_line(hashed, 1, "not base64!")),
         base64(key), INVALID_ENCODING},
        {"global signature 63 bytes", archive,
         base64(with_line(hashed, 3, base64(std::string(63, 'g')))), base64(key), INVALID_ENCODING},
        {"trusted comment without its prefix", archive,
         base64(with_line(hashed, 2, "trusted: timestamp:0")), base64(key), INVALID_ENCODING},
        {"empty signature", archive, "", base64(key), INVALID_ENCODING},
        {"key of its comment line only", archive, base64(hashed), base64(without_last_line(key)),
         INVALID_ENCODING},
        {"key line 41 bytes", archive, base64(hashed),
         base64(with_line(key, 1, base64(std::string(41, 'k')))), INVALID_ENCODING},
        {"signature with a foreign symbol", archive, "RWQ!abcd", base64(key),
         "Invalid base64 symbol '!' at offset 3"},
        {"signature wrapped onto two lines", archive, "YWJj\nZGVm", base64(key),
         "Invalid base64 symbol 0x0A at offset 4"},
        {"key without its padding", archive, base64(hashed), "YWI",
         "Invalid base64 padding at offset 3"},
        {"key with extra padding", archive, base64(hashed),
         "YWI==", "Invalid base64 padding at offset 4"},
        {"signature not UTF-8", archive, base64("\xff\xfe text"), base64(key), NOT_TEXT},
        {"signature with an overlong form", archive, base64("\xc0\xaf"), base64(key), NOT_TEXT},
        {"key with a surrogate", archive, base64(hashed), base64("\xed\xa0\x80"), NOT_TEXT},
        {"key cut inside a character", archive, base64(hashed), base64("key \xe2\x82"), NOT_TEXT},
    });
}

}  // namespace
}  // namespace host
