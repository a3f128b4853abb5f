/*
 * Verifies a minisign signature over data held in memory and returns its trusted comment. Key and
 * signature each arrive as the base64 of a whole text file, so decoding happens twice: read_lines
 * unwraps the file, then decode_line unwraps single lines in it. verify_minisign compares the key
 * ids, checks the signature of the data and then the global signature, and hands out the comment
 * only when both hold. Malformed input and failed checks end in a signature_error.
 */
#include "host/updater/minisign_verifier.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace host {
namespace {

const char* const NOT_TEXT =
    "The signature could not be decoded: it must be the base64 text of the signature file";
const char* const INVALID_ENCODING = "Invalid encoding in minisign data";
const char* const UNSUPPORTED_ALGORITHM =
    "This signature algorithm is not supported by this implementation";
const char* const DIFFERENT_KEY =
    "The signature was created with a different key than the one provided";
const char* const VERIFICATION_FAILED = "The signature verification failed";

constexpr std::string_view TRUSTED_COMMENT_PREFIX = "trusted comment: ";
constexpr std::size_t ALGORITHM_SIZE = 2;
constexpr std::size_t KEY_ID_SIZE = 8;
constexpr std::size_t PREHASH_SIZE = 64;

using key_id = std::array<unsigned char, KEY_ID_SIZE>;
using ed25519_signature = std::array<unsigned char, crypto_sign_BYTES>;

struct public_key {
    key_id id;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

struct signature_file {
    bool prehashed;
    key_id id;
    ed25519_signature signature;
    std::string trusted_comment;  // without its prefix
    ed25519_signature global_signature;
};

const unsigned char* as_bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Visible ASCII is quoted, as in '*'; a space, a control character or a byte from 0x7F up is
// written in hex, so a newline reads 0x0A.
std::string describe_symbol(char symbol) {
    const auto byte = static_cast<unsigned char>(symbol);
    if (byte > 0x20 && byte < 0x7f) {
        return std::string("'") + symbol + "'";
    }
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%02X", byte);
    return hex.data();
}

// Standard base64 with padding, strictly: the first symbol that is not part of it is named
// with its offset. A text that ends too early is reported as padding missing at its end.
std::string decode_base64(std::string_view text) {
    // Four symbols make three bytes, and the extra three cover an incomplete last group: 10
    // symbols get 9 bytes of room, more than they can fill.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t size = 0;
    const char* end = nullptr;
    const int result =
        sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &size, &end, sodium_base64_VARIANT_ORIGINAL);
    const auto offset = static_cast<std::size_t>(end - text.data());
    // Because an end pointer is passed, libsodium can succeed with text left over, so the stop
    // must also be at the very end.
    if (result == 0 && offset == text.size()) {
        bytes.resize(size);
        return bytes;
    }
    // A stop at '=' or at the end of the text is a padding fault: "QUI" lacks its '=' and is
    // reported at offset 3.
    if (offset < text.size() && text[offset] != '=') {
        throw signature_error("Invalid base64 symbol " + describe_symbol(text[offset]) +
                              " at offset " + std::to_string(offset));
    }
    throw signature_error("Invalid base64 padding at offset " + std::to_string(offset));
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    // The smallest code point a sequence of each length may encode.
    constexpr std::array<char32_t, 5> SMALLEST{0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The lead byte tells the length. Continuation bytes (0x80 to 0xBF) cannot start a
        // sequence, and 0xF8 and above never occur, so both give 0.
        const std::size_t length = lead >= 0xF8   ? 0
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        // Checking the remaining size here keeps the loop below from reading past the end.
        if (length == 0 || text.size() - at < length) {
            return false;
        }
        // The shift leaves the lead byte's payload bits. For C3 A9 the mask is 0x1F, which gives
        // 3, and 3 << 6 | 0x29 is U+00E9.
        char32_t point = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = point << 6 | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach, so it is refused as
        // an overlong form.
        if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        at += length;
    }
    return true;
}

// The first `count` lines of a key or signature file, given as the base64 of its text, without
// their "\n" or "\r\n" ends.
std::vector<std::string> read_lines(std::string_view file_base64, std::size_t count) {
    const std::string text = decode_base64(file_base64);
    if (!is_utf8(text)) {
        throw signature_error(NOT_TEXT);
    }
    std::vector<std::string> lines;
    // Reading stops after `count` lines, so whatever follows them is ignored.
    for (std::string_view rest = text; !rest.empty() && lines.size() < count;) {
        // The last line may lack its "\n": end is then the size of the rest, and the clamp further
        // down keeps the removal within it.
        const auto end = std::min(rest.find('\n'), rest.size());
        auto line = rest.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (lines.size() < count) {
        throw signature_error(INVALID_ENCODING);
    }
    return lines;
}

// A base64 line of the file that must stand for exactly `size` bytes.
std::string decode_line(std::string_view line, std::size_t size) {
    std::string bytes;
    try {
        bytes = decode_base64(line);
    } catch (const signature_error&) {
        // The caught message gives an offset within this one line, not within the text the caller
        // passed, so a general error replaces it.
        throw signature_error(INVALID_ENCODING);
    }
    if (bytes.size() != size) {
        throw signature_error(INVALID_ENCODING);
    }
    return bytes;
}

template <std::size_t N>
std::array<unsigned char, N> take(std::string_view bytes, std::size_t offset) {
    // There is no bounds check: callers pass bytes whose exact size decode_line has already
    // enforced.
    std::array<unsigned char, N> part;
    std::copy_n(as_bytes(bytes) + offset, N, part.begin());
    return part;
}

// A comment line, then the base64 of "E", "d" or "D", the key id and the Ed25519 key.
public_key read_public_key(std::string_view key_base64) {
    const auto lines = read_lines(key_base64, 2);
    const std::string bytes =
        decode_line(lines[1], ALGORITHM_SIZE + KEY_ID_SIZE + crypto_sign_PUBLICKEYBYTES);
    // The size check in decode_line makes these two reads valid even for a short or empty line.
    if (bytes[0] != 'E' || (bytes[1] != 'd' && bytes[1] != 'D')) {
        throw signature_error(UNSUPPORTED_ALGORITHM);
    }
    return {take<KEY_ID_SIZE>(bytes, ALGORITHM_SIZE),
            take<crypto_sign_PUBLICKEYBYTES>(bytes, ALGORITHM_SIZE + KEY_ID_SIZE)};
}

// An untrusted comment line, the base64 of algorithm, key id and signature, the trusted comment
// line and the base64 of the global signature.
signature_file read_signature(std::string_view signature_base64) {
    // The first line is required but its content is never examined, and no signature covers it.
    const auto lines = read_lines(signature_base64, 4);
    const std::string bytes =
        decode_line(lines[1], ALGORITHM_SIZE + KEY_ID_SIZE + crypto_sign_BYTES);
    const std::string global_signature = decode_line(lines[3], crypto_sign_BYTES);
    if (!lines[2].starts_with(TRUSTED_COMMENT_PREFIX)) {
        throw signature_error(INVALID_ENCODING);
    }
    const std::string_view algorithm = std::string_view(bytes).substr(0, ALGORITHM_SIZE);
    if (algorithm != "Ed" && algorithm != "ED") {
        throw signature_error(UNSUPPORTED_ALGORITHM);
    }
    // "ED" means that the signature was made over a hash of the data, "Ed" over the data itself.
    return {algorithm == "ED", take<KEY_ID_SIZE>(bytes, ALGORITHM_SIZE),
            take<crypto_sign_BYTES>(bytes, ALGORITHM_SIZE + KEY_ID_SIZE),
            lines[2].substr(TRUSTED_COMMENT_PREFIX.size()),
            take<crypto_sign_BYTES>(global_signature, 0)};
}

bool holds(const ed25519_signature& signature, std::string_view message, const public_key& key) {
    return crypto_sign_verify_detached(signature.data(), as_bytes(message), message.size(),
                                       key.key.data()) == 0;
}

}  // namespace

std::string verify_minisign(std::span<const std::byte> data, std::string_view signature_base64,
                            std::string_view public_key_base64) {
    // Must precede the other libsodium calls. A repeated call returns 1, so only a negative result
    // is a failure.
    if (sodium_init() < 0) {
        throw signature_error("The signature cannot be checked: libsodium failed to start");
    }
    const public_key key = read_public_key(public_key_base64);
    const signature_file signature = read_signature(signature_base64);
    // Comparing ids only gives a clearer error for the wrong key; the proof lies in the signature
    // checks below.
    if (key.id != signature.id) {
        throw signature_error(DIFFERENT_KEY);
    }

    const std::string_view archive(reinterpret_cast<const char*>(data.data()), data.size());
    // Declared outside the branch because message may be a view of it until the check is done.
    std::array<unsigned char, PREHASH_SIZE> hash{};
    if (signature.prehashed) {
        // An unkeyed BLAKE2b hash of 64 bytes.
        crypto_generichash(hash.data(), hash.size(), as_bytes(archive), archive.size(), nullptr, 0);
    }
    const std::string_view message =
        signature.prehashed
            ? std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size())
            : archive;
    if (!holds(signature.signature, message, key)) {
        throw signature_error(VERIFICATION_FAILED);
    }

    // The global signature covers the 64 raw signature bytes followed by the comment without its
    // prefix. This ties the comment to this signature, so one moved over from another file fails.
    std::string signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment += signature.trusted_comment;
    if (!holds(signature.global_signature, signed_comment, key)) {
        throw signature_error(VERIFICATION_FAILED);
    }
    return signature.trusted_comment;
}

}  // namespace host
