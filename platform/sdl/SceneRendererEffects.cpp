// What a drawn item's effects add to SceneRenderer::drawItem: the sweeping highlight over a
// picture and texts with letter spacing, drawn glyph by glyph.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/LetterSpacing.h"
#include "engine/TextLayout.h"
#include "platform/sdl/HoleMask.h"
#include "platform/sdl/LightBand.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/TextRenderer.h"

namespace ch {

namespace {

// Encodes one code point as UTF-8, because the glyph lookup in drawSpacedText takes a string. The
// first byte's high bits tell the length and each later byte carries six bits: 0xE9 gives 0xC3
// (0xC0 | 3), then 0xA9 (0x80 | 0x29).
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// One entry per decoded character, drawn or not, so that an index means the same character in
// glyphs, lineOf and the mesh's quads.
struct Glyph {
    SDL_Texture* texture = nullptr;  // nullptr: a space or a line feed
    float w = 0, h = 0;              // logical units
};

}  // namespace

// The order decides which effect wins: spaced text returns before the hole is looked at, and an
// item with a hole gets no light. The light comes after drawItem so that it lies over the picture.
void SceneRenderer::drawWithEffects(const DrawItem& item, Engine& engine) {
    if (item.kind == DrawItem::Kind::Text && item.letterSpacing != 0) {
        drawSpacedText(item, engine);
        return;
    }
    if (item.hole != DrawItem::Hole::None) {
        drawHoleMask(item, engine);
        return;
    }
    drawItem(item, engine);
    if (item.light && item.kind != DrawItem::Kind::Text) drawLight(item, engine);
}

void SceneRenderer::drawLight(const DrawItem& item, Engine& engine) {
    // Upright pictures only: a turned one keeps its plain look.
    if (item.rotation != 0) return;
    const Camera& camera = engine.camera();
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    const Vec2 at = camera.worldToScreen(item.center);
    const float w = std::fabs(item.size.x) * pixelsPerUnit;
    const float h = std::fabs(item.size.y) * pixelsPerUnit;
    // The screen position counts y upwards and SDL counts it downwards, hence screenH - at.y;
    // subtracting half the size turns the centre into the top left corner.
    const SDL_FRect dst{at.x - w / 2, screenH - at.y - h / 2, w, h};
    // The light fades with the picture: alpha 0.8 at clip 0.5 leaves 0.4.
    light_->draw(dst, item.lightOffset, item.color.a * (1 - item.clip));
}

void SceneRenderer::drawHoleMask(const DrawItem& item, Engine& engine) {
    const Camera& camera = engine.camera();
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    // Takes half extents, so the item's full size is halved below while holeHalf goes in as it is.
    auto box = [&](Vec2 center, Vec2 half) {
        const Vec2 at = camera.worldToScreen(center);
        return SDL_FRect{at.x - half.x * pixelsPerUnit, screenH - at.y - half.y * pixelsPerUnit,
                         2 * half.x * pixelsPerUnit, 2 * half.y * pixelsPerUnit};
    };
    const Vec2 size{std::fabs(item.size.x) / 2, std::fabs(item.size.y) / 2};
    holes_->draw(box(item.center, size), box(item.holeCenter, item.holeHalf),
                 item.hole == DrawItem::Hole::Round, item.color);
}

void SceneRenderer::drawSpacedText(const DrawItem& item, Engine& engine) {
    const Camera& camera = engine.camera();
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    if (item.fontSize * pixelsPerUnit < 3) return;
    const Vec2 at = camera.worldToScreen(item.center);
    const float x = at.x, y = screenH - at.y;
    // px is in logical units and sets the space width and line step; devicePx includes the render
    // scale and sets the glyph texture's size. A 20 unit font at scale 1.5 gives 20 and 30.
    const int px = std::clamp(static_cast<int>(std::lround(item.fontSize * pixelsPerUnit)), 4, 200);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    // The glyph sizes below are divided by the scale, so it must not be zero.
    if (sx <= 0 || sy <= 0) sx = sy = 1;
    const int devicePx =
        std::clamp(static_cast<int>(std::lround(item.fontSize * pixelsPerUnit * sy)), 4, 600);
    const float spaceW = static_cast<float>(px) * 0.3f;

    // Every character one quad on its line's pen, as the whole line would be laid out; the
    // spacing then moves them along the line.
    const std::vector<char32_t> chars = decodeUtf8(item.picture);
    std::vector<Glyph> glyphs;
    std::vector<int> lineOf;
    TextMesh mesh;
    const float halfBox = std::fabs(item.size.x) * pixelsPerUnit / 2;
    size_t lineStart = 0;
    int line = 0;
    // Appends six stream vertices and four quad corners per glyph, in glyph order, so glyph i
    // starts at quads[4 * i]. Only x matters here. Widths 10 and 20 centred on x = 100 start at 85
    // and 95.
    auto placeLine = [&](size_t from, size_t to) {
        float width = 0;
        for (size_t i = from; i < to; ++i) width += glyphs[i].w;
        const float left = item.align == TextAlign::Left    ? x - halfBox
                           : item.align == TextAlign::Right ? x + halfBox - width
                                                            : x - width / 2.0f;
        float pen = left;
        for (size_t i = from; i < to; ++i) {
            const Vec3 q0{pen, 0, 0}, q1{pen + glyphs[i].w, 0, 0};
            for (const Vec3& v : {q0, q1, q1, q1, q0, q0}) mesh.stream.push_back(v);
            for (const Vec3& v : {q0, q1, q1, q0}) mesh.quads.push_back(v);
            pen += glyphs[i].w;
        }
    };
    for (char32_t c : chars) {
        Glyph g;
        if (c == U'\n') {
            // The line feed keeps a zero-width entry and closes its own line, so the indices stay
            // in step.
            glyphs.push_back(g);
            lineOf.push_back(line++);
            placeLine(lineStart, glyphs.size());
            lineStart = glyphs.size();
            continue;
        }
        if (c == U' ') {
            g.w = spaceW;
        } else if ((g.texture = text_->texture(utf8(c), devicePx, true))) {
            int tw = 0, th = 0;
            SDL_QueryTexture(g.texture, nullptr, nullptr, &tw, &th);
            g.w = (static_cast<float>(tw) + 0.01f) / sx;
            g.h = (static_cast<float>(th) + 0.01f) / sy;
        }
        glyphs.push_back(g);
        lineOf.push_back(line);
    }
    // The last line has no line feed to close it, and spaceLetters needs every line placed first.
    placeLine(lineStart, glyphs.size());
    spaceLetters(item.picture, item.align, item.letterSpacing * pixelsPerUnit, mesh);

    const float step = static_cast<float>(px) * 1.2f;
    // Centres the block on y: two lines at y = 100 with step 24 have their middles at 88 and 112.
    const float top = y - step * static_cast<float>(line) / 2;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (!g.texture || 4 * i >= mesh.quads.size()) continue;
        const float ly = top + step * static_cast<float>(lineOf[i]);
        // x comes from the mesh, since the spacing moved the quads and not the glyphs.
        const SDL_FRect dst{mesh.quads[4 * i].x, ly - g.h / 2.0f, g.w, g.h};
        copyScaled(g.texture, nullptr, dst, item.color);
    }
}

}  // namespace ch
