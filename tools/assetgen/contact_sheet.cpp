/*
 * Lays pictures out in rows on one fixed-width sheet and saves it as a PNG. Each picture is first
 * cut into cells, one for a plain picture or one per frame for a strip. A single layout routine
 * then walks the cells twice, first without a sheet to find the height and then with one to draw.
 * Both passes must take the same branches, so only drawing may depend on whether a sheet is given.
 */
#include "tools/assetgen/contact_sheet.hpp"

#include <algorithm>
#include <string>

namespace assetgen {

namespace {

constexpr int SHEET_WIDTH = 1240;
constexpr int GAP = 6;
constexpr int LABEL = 14;
constexpr int MIN_CELL = 150;

struct Cell {
    // Borrowed from the picture, which must outlive the cell.
    const Canvas* source;
    int sx, sy, w, h;
    std::string caption;
};

void checker(Canvas& sheet, int x, int y, int w, int h) {
    for (int j = 0; j < h; j += 8) {
        for (int i = 0; i < w; i += 8) {
            const bool dark = ((i + j) / 8) % 2 == 0;
            // Squares at the right and bottom edges are trimmed to the cell: at width 150 the last
            // one starts at 144 and is 6 wide.
            sheet.fillRect(x + i, y + j, std::min(8, w - i), std::min(8, h - j),
                           Color::hex(dark ? 0x3A3A44 : 0x4A4A56));
        }
    }
}

void text(Canvas& sheet, double x, double y, const std::string& s, double size) {
    cairo_t* cr = sheet.cr();
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.95);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

// Frames are numbered from 1, as in the tags, so a tag's name appears on its first frame only. A
// strip needs at least one frame, because the layout reads the front of this list.
std::vector<Cell> cells(const Picture& p) {
    std::vector<Cell> out;
    if (!p.strip) {
        out.push_back({&p.canvas, 0, 0, p.canvas.width(), p.canvas.height(), ""});
        return out;
    }
    const StripLayout& l = *p.strip;
    for (int i = 0; i < l.frames; ++i) {
        std::string caption = std::to_string(i + 1);
        for (const Tag& t : l.tags) {
            if (t.from == i + 1) {
                caption += " " + t.name;
            }
        }
        out.push_back({&p.canvas, i * l.frameWidth, 0, l.frameWidth, l.frameHeight, caption});
    }
    return out;
}

}  // namespace

void ContactSheet::write(const std::vector<Picture>& pictures, const std::filesystem::path& file) {
    // First pass measures, second pass draws: the sheet is exactly as tall as its content.
    auto layout = [&](Canvas* sheet) {
        int y = GAP;
        int x = GAP;
        int rowHeight = 0;
        auto newRow = [&] {
            y += rowHeight + GAP;
            x = GAP;
            rowHeight = 0;
        };
        for (const Picture& p : pictures) {
            const auto list = cells(p);
            // Room for the path above a small picture.
            const int blockWidth = std::max(list.front().w, MIN_CELL);
            // A strip starts on a row of its own and closes it afterwards, so no other picture
            // shares its rows.
            if (p.strip || x + blockWidth > SHEET_WIDTH) {
                newRow();
            }
            if (sheet != nullptr) {
                text(*sheet, x, y + 10, p.path, 11);
            }
            y += LABEL;
            for (const Cell& c : list) {
                if (x + c.w > SHEET_WIDTH - GAP) {
                    newRow();
                }
                if (sheet != nullptr) {
                    checker(*sheet, x, y, c.w, c.h);
                    cairo_save(sheet->cr());
                    cairo_rectangle(sheet->cr(), x, y, c.w, c.h);
                    cairo_clip(sheet->cr());
                    // The source is shifted so that the cell's part lands at x, and the clip hides
                    // the neighbouring frames. Frame 3 of a 192-wide strip has sx 384; drawn at x
                    // 402, its source starts at 18.
                    cairo_set_source_surface(sheet->cr(), c.source->surface(), x - c.sx, y - c.sy);
                    cairo_paint(sheet->cr());
                    cairo_restore(sheet->cr());
                    if (!c.caption.empty()) {
                        text(*sheet, x + 2, y + 9, c.caption, 9);
                    }
                }
                x += (p.strip ? c.w : blockWidth) + GAP;
                rowHeight = std::max(rowHeight, c.h);
            }
            // Return to the top of the row so that the next picture's label lines up with this
            // one.
            y -= LABEL;
            rowHeight += LABEL;
            if (p.strip) {
                newRow();
            }
        }
        return y + rowHeight + GAP;
    };
    const int height = layout(nullptr);
    Canvas sheet(SHEET_WIDTH, height, Canvas::Kind::Opaque);
    sheet.fill(Color::hex(0x202028));
    cairo_set_antialias(sheet.cr(), CAIRO_ANTIALIAS_DEFAULT);
    layout(&sheet);
    sheet.writePng(file);
}

}  // namespace assetgen
