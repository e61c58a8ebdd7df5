/*
 * Turns styled runs of text into one RGBA bitmap. Render gets a face from FontFor, cuts the runs
 * into units of one code point, groups the units into lines, measures the lines to size the image,
 * then draws them stretch by stretch. Lines are half-open index ranges into the units, and a
 * unit's run index leads back to its colour and weight. Faces are shared between calls, so style
 * has to be set before each use.
 */
#include "engine/platform/sdl/sdl_text_rasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

struct Unit {
    std::string text;  // one code point
    // Index into the request's runs.
    int run;
};

// UTF-8 continuation bytes have the form 10xxxxxx. In the pair C3 A9, A9 & C0 is 80 and matches,
// while the lead byte C3 gives C0 and does not.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

SdlTextRasterizer::SdlTextRasterizer() {
    ok_ = TTF_Init() == 0;
    if (!ok_)
        spdlog::error("text: SDL_ttf does not start: {}", TTF_GetError());
}

SdlTextRasterizer::~SdlTextRasterizer() {
    // Faces must be closed before TTF_Quit. If TTF_Init failed the list is empty, since Render
    // returns before opening a face.
    for (OpenFont& f : fonts_)
        TTF_CloseFont(f.font);
    if (ok_)
        TTF_Quit();
}

TTF_Font* SdlTextRasterizer::FontFor(const Font& font, int pixelSize) {
    // The separators keep the numbers apart: face 1 at size 12 and face 11 at size 2 would
    // otherwise both end in 112.
    const std::string key =
        font.file + '\x1f' + std::to_string(font.faceIndex) + '\x1f' + std::to_string(pixelSize);
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        if (it->key == key) {
            // splice relinks the node without copying it, so the iterator is still valid on the
            // next line.
            fonts_.splice(fonts_.begin(), fonts_, it);
            return it->font;
        }
    }
    if (failed_.count(key))
        return nullptr;
    TTF_Font* f = TTF_OpenFontIndex(font.file.c_str(), pixelSize, font.faceIndex);
    if (!f) {
        spdlog::error("text: cannot open face {} of '{}': {}", font.faceIndex, font.file,
                      TTF_GetError());
        // Bounds the set; once it is full, a further bad key is tried and logged on each request.
        if (failed_.size() < 64)
            failed_.insert(key);
        return nullptr;
    }
    fonts_.push_front({key, f});
    // The new face sits at the front, so the one closed here is the least recently used. A pointer
    // from FontFor may therefore dangle after a later call opens another face.
    if (fonts_.size() > kMaxFonts) {
        TTF_CloseFont(fonts_.back().font);
        fonts_.pop_back();
    }
    return f;
}

std::shared_ptr<const Bitmap> SdlTextRasterizer::Render(const TextRequest& request) {
    if (!ok_)
        return nullptr;
    TTF_Font* font = FontFor(request.font, request.pixelSize);
    if (!font)
        return nullptr;

    std::vector<Unit> units;
    std::size_t bytes = 0;
    for (int r = 0; r < static_cast<int>(request.runs.size()); ++r) {
        const std::string& t = request.runs[r].text;
        // The budget is shared by the runs and counts bytes: a three-byte character adds 2 below
        // and 1 in the loop header. It is tested before a unit is taken, so the last character may
        // pass the limit but is not cut in half.
        for (std::size_t i = 0; i < t.size() && bytes < kMaxTextBytes; ++bytes) {
            std::size_t n = 1;
            while (i + n < t.size() && IsContinuation(t[i + n]))
                ++n;
            units.push_back({t.substr(i, n), r});
            i += n;
            bytes += n - 1;
        }
    }

    auto styleFor = [&](int run) {
        TTF_SetFontStyle(font, request.runs[run].bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    };
    // Width of units [a, b), measured per stretch of one run.
    auto width = [&](std::size_t a, std::size_t b) {
        int total = 0;
        while (a < b) {
            std::string s;
            const int run = units[a].run;
            // A stretch is measured as one string, because kerning and shaping make it differ from
            // the sum of its characters.
            for (; a < b && units[a].run == run && units[a].text != "\n"; ++a)
                s += units[a].text;
            if (a < b && units[a].text == "\n")
                ++a;
            int w = 0;
            styleFor(run);
            if (!s.empty() && TTF_SizeUTF8(font, s.c_str(), &w, nullptr) == 0)
                total += w;
        }
        return total;
    };

    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    while (start <= units.size()) {
        std::size_t end = start;
        while (end < units.size() && units[end].text != "\n") {
            // The end > start test lets a line take at least one unit even if that is wider than
            // wrapWidth; otherwise the loop would not advance.
            if (request.wrapWidth > 0 && end > start && width(start, end + 1) > request.wrapWidth) {
                // Look back for the last space. If "ab cd" overflows at d (index 4), the search
                // stops at 3, giving lines [0, 3) and [3, 5). With no space in the line, it breaks
                // right before the overflowing unit.
                std::size_t space = end;
                while (space > start && units[space - 1].text != " ")
                    --space;
                if (space > start)
                    end = space;
                break;
            }
            ++end;
        }
        lines.emplace_back(start, end);
        const bool newline = end < units.size() && units[end].text == "\n";
        if (end >= units.size())
            break;
        start = newline ? end + 1 : end;
        while (!newline && start < units.size() && units[start].text == " ")
            ++start;  // a wrapped line does not begin with the space it broke at
        // A final newline opens an empty last line: "a" plus newline gives [0, 1) and [2, 2), so
        // the image is two lines high.
        if (newline && start == units.size()) {
            lines.emplace_back(start, start);
            break;
        }
    }

    std::vector<int> widths;
    int imageWidth = 0;
    for (const auto& [a, b] : lines) {
        widths.push_back(width(a, b));
        imageWidth = std::max(imageWidth, widths.back());
    }
    const int lineSkip = TTF_FontLineSkip(font);
    const int imageHeight = lineSkip * static_cast<int>(lines.size());
    // Empty text gives one line of width 0 and ends here with null.
    if (imageWidth <= 0 || imageHeight <= 0)
        return nullptr;

    auto image = std::make_shared<Bitmap>();
    image->width = imageWidth;
    image->height = imageHeight;
    image->rgba.assign(static_cast<std::size_t>(imageWidth) * imageHeight * 4, 0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // The alignment value scales the free space: with an image 100 wide and a line of 60,
        // values 0, 1 and 2 start at x = 0, 20 and 40.
        int x = (imageWidth - widths[l]) * static_cast<int>(request.align) / 2;
        const int y0 = static_cast<int>(l) * lineSkip;
        std::size_t a = lines[l].first;
        const std::size_t b = lines[l].second;
        while (a < b) {
            const int run = units[a].run;
            std::string s;
            // This moves a past the stretch before drawing, so the continues below skip a failed
            // stretch without looping forever.
            for (; a < b && units[a].run == run; ++a)
                s += units[a].text;
            const Color& c = request.runs[run].color;
            auto byte = [](float v) {
                return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            styleFor(run);
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(
                font, s.c_str(), SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
            if (!glyphs)
                continue;
            // Fixes the pixel layout that the shifts below rely on, with alpha in the top byte.
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            if (!argb)
                continue;
            for (int y = 0; y < argb->h && y0 + y < imageHeight; ++y) {
                // Rows are pitch bytes apart, which may be more than four times the width.
                const auto* row =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                    static_cast<std::size_t>(y) * argb->pitch);
                for (int px = 0; px < argb->w && x + px < imageWidth; ++px) {
                    const Uint32 p = row[px];
                    const Uint8 alpha = static_cast<Uint8>(p >> 24);
                    if (alpha == 0 || x + px < 0)
                        continue;
                    std::uint8_t* out =
                        &image->rgba[(static_cast<std::size_t>(y0 + y) * imageWidth + x + px) * 4];
                    // Where neighbouring stretches overlap, the more opaque pixel is kept instead
                    // of blending: 90 does not replace 200.
                    if (alpha < out[3])
                        continue;
                    out[0] = static_cast<Uint8>(p >> 16);
                    out[1] = static_cast<Uint8>(p >> 8);
                    out[2] = static_cast<Uint8>(p);
                    out[3] = alpha;
                }
            }
            x += argb->w;
            SDL_FreeSurface(argb);
        }
    }
    return image;
}

}  // namespace engine
