#include "engine/scene/font_library.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>

#include "engine/scene/font_face.hpp"

namespace engine {

namespace {

std::string lowerCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// "Press Start 2P, 'Noto Sans', sans-serif" → its names without quotes or spaces around them.
std::vector<std::string> splitFamilies(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        const auto first = name.find_first_not_of(" \t\"'");
        const auto last = name.find_last_not_of(" \t\"'");
        if (first != std::string_view::npos) {
            names.emplace_back(name.substr(first, last - first + 1));
        }
    }
    return names;
}

// A face opened from memory: FreeType reads the bytes for as long as the face lives, so they
// are kept, with a FreeType instance of their own, until Cairo lets the face go.
struct MemoryFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::byte> bytes;

    ~MemoryFace() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

const cairo_user_data_key_t MEMORY_FACE_KEY{};

}  // namespace

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

bool FontLibrary::registerFace(std::string_view family, std::vector<std::byte> bytes) {
    auto owner = std::make_unique<MemoryFace>();
    owner->bytes = std::move(bytes);
    if (owner->bytes.empty() || FT_Init_FreeType(&owner->library) != 0 ||
        FT_New_Memory_Face(owner->library, reinterpret_cast<const FT_Byte*>(owner->bytes.data()),
                           FT_Long(owner->bytes.size()), 0, &owner->face) != 0) {
        return false;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(owner->face, 0);
    if (cairo_font_face_set_user_data(face, &MEMORY_FACE_KEY, owner.get(), [](void* p) {
            delete static_cast<MemoryFace*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return false;
    }
    owner.release();
    registered_[lowerCase(family)] = std::make_shared<FontFace>(face, true);
    // Earlier resolutions may have fallen back past this family.
    resolved_.clear();
    return true;
}

std::shared_ptr<const FontFace> FontLibrary::resolve(std::string_view families, bool bold) {
    const std::string key = std::string(families) + (bold ? "|bold" : "|regular");
    if (auto it = resolved_.find(key); it != resolved_.end()) {
        return it->second;
    }
    const std::vector<std::string> names = splitFamilies(families);
    // A registered face serves a list that it leads; any other list is fontconfig's, whose
    // own fallbacks follow the names given.
    std::shared_ptr<const FontFace> face;
    if (!names.empty()) {
        if (auto it = registered_.find(lowerCase(names.front())); it != registered_.end()) {
            face = it->second;
        }
    }
    if (!face) {
        face = matchSystem(names, bold);
    }
    resolved_[key] = face;
    return face;
}

std::shared_ptr<const FontFace> FontLibrary::matchSystem(std::span<const std::string> families,
                                                         bool bold) {
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& name : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    cairo_font_face_t* face = nullptr;
    if (match != nullptr) {
        face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    } else {
        // No font configuration at all: Cairo's own choice for a sans face.
        face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                          bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    return std::make_shared<FontFace>(face, false);
}

}  // namespace engine
