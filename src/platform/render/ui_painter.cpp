/*
 * Turns interface elements into vertices and indices in an ImGui draw list, without a graphics
 * call of its own. Paint walks the elements in order and hands pictures and panels to PaintImage,
 * labels to PaintText. Plain panels are stacked from filled layers: SolidCore gives the area that
 * all of them cover, FillRectAround draws each layer without it, and BlendStack works out the one
 * colour that goes there under a see-through panel. Labels go through LayoutText, whose lines
 * PaintText draws together with shadow, selection and caret. Nothing is kept between calls, so the
 * order of writes into the list alone decides what lies on top.
 */
#include "platform/render/ui_painter.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/render/gpu_cache.hpp"
#include "platform/render/image_fill.hpp"
#include "platform/render/ui_fonts.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

constexpr float kPanelRounding = 14;  // layout units
constexpr float kBevelDepth = 5;      // layout units under a button
constexpr float kPressedDrop = 3;     // layout units a pressed button sinks
// The caret is shown this long, then hidden as long, so a full cycle takes 1.06 s.
constexpr double kCaretBlinkSeconds = 0.53;

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Components are clamped to 0..1 and rounded to the nearest step, so 0.5 becomes 128. NaN and
// infinities become 0 before the clamp, since rounding a NaN to an integer has no defined result.
ImU32 ToImColor(const Color& c, float alphaScale = 1) {
    auto byte = [](float v) {
        return static_cast<int>(
            std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255));
    };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale));
}

ImTextureID TextureId(unsigned texture) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture));
}

// The weights add up to 1, so white gives 1, while pure red gives only 0.21. They are applied to
// the colour values as stored, without converting them to linear light.
float Luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A filled wedge of `rect`, textured across the rect (or plain with the atlas's white pixel).
void DrawFan(ImDrawList& list, const std::vector<Vec2>& fan, const UiRect& rect, ImU32 color,
             ImTextureID texture, bool textured, Vec2 whiteUv) {
    // Fewer than three points make no triangle, and the counts reserved below would be zero or
    // negative.
    if (fan.size() < 3) {
        return;
    }
    const ImVec2 white(whiteUv.x, whiteUv.y);
    if (textured) {
        list.PushTextureID(texture);
    }
    const int triangles = static_cast<int>(fan.size()) - 2;
    // The reservation must match exactly what is written below: one vertex per point and three
    // indices per triangle. The base index is read after it, because PrimReserve may start a new
    // vertex offset and so reset the current index, and before the writes, which advance it.
    list.PrimReserve(triangles * 3, static_cast<int>(fan.size()));
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (const Vec2& p : fan) {
        // Fan points are fractions of the rect, so the same pair serves as position and as texture
        // coordinate, and the picture stays in place while the wedge grows.
        const ImVec2 position(rect.x + p.x * rect.width, rect.y + p.y * rect.height);
        list.PrimWriteVtx(position, textured ? ImVec2(p.x, p.y) : white, color);
    }
    // All triangles share point 0: five points give (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 0; i < triangles; ++i) {
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 2));
    }
    if (textured) {
        list.PopTextureID();
    }
}

bool Opaque(ImU32 color) {
    return ((color >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF;
}

// Rects that don't overlap give a zero size, not a negative one, so callers need only test for a
// minimum width and height.
UiRect Intersection(const UiRect& a, const UiRect& b) {
    const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const float xMax = std::min(a.xMax(), b.xMax()), yMax = std::min(a.yMax(), b.yMax());
    return {x, y, std::max(0.0f, xMax - x), std::max(0.0f, yMax - y)};
}

// Whether `p` lies on the outer side of (or on) edge `edge` of `hole`, the edges numbered
// clockwise on the screen from the top one, as ImGui walks a rect's outline.
bool OutsideEdge(const UiRect& hole, int edge, const ImVec2& p) {
    // The mask wraps the number round the four edges, so FillRectAround can pass j + 3 for the
    // edge before j, and j = 4 for the top edge again.
    switch (edge & 3) {
        case 0:
            return p.y <= hole.y;
        case 1:
            return p.x >= hole.xMax();
        case 2:
            return p.y >= hole.yMax();
        default:
            return p.x <= hole.x;
    }
}

// Whether layers can leave out `middle`: anti-aliased fills (whose outlines they keep) and room
// for the few vertices they add below the 16-bit index limit.
bool CanLeaveOut(const ImDrawList& list, const UiRect& middle) {
    // With 16-bit indices the current index must be below 65536 - 2048 = 63488. The test is made
    // once, before the first layer, so that the decision holds for the whole stack.
    constexpr unsigned kRoom = 2048;
    return middle.width >= 1 && middle.height >= 1 &&
           (list.Flags & ImDrawListFlags_AntiAliasedFill) &&
           (sizeof(ImDrawIdx) > 2 || list._VtxCurrentIdx + kRoom < (1u << 16));
}

// Colours blended one over another in turn, as one: drawn once where all of them cover a pixel,
// it gives what they give (to within a step of the frame buffer's 8-bit rounding).
class BlendStack {
public:
    // Call in drawing order, lowest layer first. Colours are summed already multiplied by their
    // alpha, and the transmitted share is what still shows of the background. Half black and then
    // half white give a premultiplied 0.5 and a share of 0.25, which Color turns into a grey of
    // 0.67 at alpha 0.75.
    void Over(ImU32 color) {
        const float alpha = Channel(color, IM_COL32_A_SHIFT);
        const int shifts[3] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
        for (int c = 0; c < 3; ++c) {
            premultiplied_[c] = Channel(color, shifts[c]) * alpha + premultiplied_[c] * (1 - alpha);
        }
        transmitted_ *= 1 - alpha;
    }
    // Divides the alpha out again, because ImGui vertex colours are not premultiplied. An empty or
    // wholly transparent stack returns 0 early, which also avoids dividing by zero.
    ImU32 Color() const {
        const float alpha = 1 - transmitted_;
        if (alpha <= 0) {
            return 0;
        }
        return ToImColor({premultiplied_[0] / alpha, premultiplied_[1] / alpha,
                          premultiplied_[2] / alpha, alpha});
    }

private:
    static float Channel(ImU32 color, int shift) {
        return static_cast<float>((color >> shift) & 0xFF) / 255.0f;
    }
    float premultiplied_[3] = {0, 0, 0};
    float transmitted_ = 1;
};

// Takes one of three ways: a textured sprite as a fan or a cut quad, a plain radial fill as a bare
// fan without rounding or depth, or a plain panel with its layers. Needs element.image to be set,
// which Paint checks.
void PaintImage(ImDrawList& list, const UiElement& element, const UiPainter::Context& context) {
    const Image& image = *element.image;
    const Selectable* widget = element.selectable;
    Color tint = image.color;
    if (widget) {
        tint = Multiply(tint, widget->tintColor());
    }
    // An alpha of 0.002 is about half an 8-bit step, so nothing visible is lost. Leaving here also
    // means that no texture is requested for a hidden picture.
    if (tint.a <= 0.002f || element.rect.width <= 0 || element.rect.height <= 0) {
        return;
    }
    const float scale = element.scale;
    UiRect rect = element.rect;
    const std::shared_ptr<Sprite>& sprite = image.activeSprite();
    const FillMethod method = image.method();
    if (sprite && !sprite->solid()) {
        const ImTextureID texture = TextureId(context.cache.TextureFor(*sprite));
        if (method == FillMethod::Radial360) {
            DrawFan(list,
                    ImageFill::RadialFan(image.fillOrigin, image.fillAmount(), image.fillClockwise),
                    rect, ToImColor(tint), texture, true, context.whitePixelUv);
            return;
        }
        Vec2 uvMin(0, 0), uvMax(1, 1);
        ImageFill::Cut(method, image.fillOrigin, image.fillAmount(), rect, uvMin, uvMax);
        list.AddImage(texture, ImVec2(rect.x, rect.y), ImVec2(rect.xMax(), rect.yMax()),
                      ImVec2(uvMin.x, uvMin.y), ImVec2(uvMax.x, uvMax.y), ToImColor(tint));
        return;
    }

    // A plain panel (or a one-colour sprite): rounded, with depth.
    const Color color = sprite ? Multiply(tint, sprite->color()) : tint;
    // Taken from the whole rect, before Cut changes it, so the radius stays the same while a bar
    // fills up.
    const float rounding =
        UiPainter::PanelRounding(rect, scale, context.screenWidth, context.screenHeight);
    if (method == FillMethod::Radial360) {
        DrawFan(list,
                ImageFill::RadialFan(image.fillOrigin, image.fillAmount(), image.fillClockwise),
                rect, ToImColor(color), nullptr, false, context.whitePixelUv);
        return;
    }
    Vec2 uvMin(0, 0), uvMax(1, 1);
    ImageFill::Cut(method, image.fillOrigin, image.fillAmount(), rect, uvMin, uvMax);
    // The rect had a size on entry, but a small fill amount can leave nothing of it.
    if (rect.width <= 0 || rect.height <= 0) {
        return;
    }
    // A widget that is not interactable gets neither bevel nor sheen, which makes it look flat
    // beside a live button.
    const bool button = widget && widget->IsInteractable();
    const bool pressed = button && widget->pressed();
    const ImU32 fill = ToImColor(color);
    // Only panels without a widget cast a shadow, and only large, fairly opaque ones. Full-screen
    // backgrounds drop out through their zero rounding.
    const bool shadow = !widget && rounding > 0 && color.a > 0.6f && rect.width > 80 * scale &&
                        rect.height > 80 * scale;
    const bool bevel = button && !pressed && rounding > 0;
    // A soft drop shadow under floating panels, three layers; a bevel under a button.
    constexpr int kMaxUnder = 3;
    UiRect under[kMaxUnder];
    ImU32 underColor[kMaxUnder];
    float underRounding[kMaxUnder];
    int layers = 0;
    if (shadow) {
        const float drop = 6 * scale;
        // Largest layer first, as the arrays are in drawing order. At scale 1 the layers reach 9,
        // 6 and 3 pixels beyond the panel, all moved down by 6. Each has an alpha of 18 under an
        // opaque panel, so where the three overlap they darken by about 20 %, fading outwards in
        // steps.
        for (int i = 3; i >= 1; --i) {
            const float grow = static_cast<float>(i) * 3 * scale;
            under[layers] = {rect.x - grow, rect.y - grow + drop, rect.width + 2 * grow,
                             rect.height + 2 * grow};
            underRounding[layers] = rounding + grow;
            underColor[layers++] = IM_COL32(0, 0, 0, static_cast<int>(18 * color.a));
        }
    } else if (bevel) {
        // The same shape in a darker tone, moved down: the button drawn over it leaves only the
        // lower lip in sight.
        under[layers] = {rect.x, rect.y + kBevelDepth * scale, rect.width, rect.height};
        underRounding[layers] = rounding;
        underColor[layers++] = ToImColor({color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, color.a});
    }
    // Where every layer and the panel cover a pixel, the layers are left out: under an opaque
    // panel nothing of them shows, under a see-through one they are blended in once, together
    // with the panel, instead of one pixel pass each.
    UiRect middle = UiPainter::SolidCore(rect, rounding);
    // The hole must lie in the solid core of every layer, or a rounded corner would show a gap.
    // For a 200 x 60 button at scale 1 the panel's core spans y 6.1 to 53.9 and the bevel's 11.1
    // to 58.9, which leaves 11.1 to 53.9.
    for (int i = 0; i < layers; ++i) {
        middle = Intersection(middle, UiPainter::SolidCore(under[i], underRounding[i]));
    }
    const bool cut = layers > 0 && CanLeaveOut(list, middle);
    BlendStack stack;
    for (int i = 0; i < layers; ++i) {
        // Only a layer that really left the hole out goes on the stack. One that was filled whole
        // is already in the middle and would otherwise be blended there twice.
        if (UiPainter::FillRectAround(list, under[i], underRounding[i], underColor[i],
                                      cut ? middle : UiRect{})) {
            stack.Over(underColor[i]);
        }
    }
    // Moving the rect after the hole was computed does no harm: a pressed button has neither
    // shadow nor bevel, so there are no layers and no hole.
    if (pressed) {
        rect.y += kPressedDrop * scale;
    }
    // An opaque panel needs no blended middle, because its own full fill covers the hole.
    if (cut && !Opaque(fill) && UiPainter::FillRectAround(list, rect, rounding, fill, middle)) {
        stack.Over(fill);
        // One quad with the combined colour closes the hole. It is the same rect that was cut from
        // the layers, so its edges meet theirs.
        list.PrimReserve(6, 4);
        list.PrimRect(ImVec2(middle.x, middle.y), ImVec2(middle.xMax(), middle.yMax()),
                      stack.Color());
    } else {
        list.AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.xMax(), rect.yMax()), fill,
                           rounding);
    }
    if (button && rounding > 0 && rect.height > 24 * scale) {
        // A faint sheen on a button's upper half reads as a raised key.
        list.AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.xMax(), rect.y + rect.height * 0.5f),
                           IM_COL32(255, 255, 255, static_cast<int>(20 * color.a)), rounding,
                           ImDrawFlags_RoundCornersTop);
    }
}

// Draws from back to front: selection, then each line's shadow and glyphs, then the caret. Needs
// element.text to be set, which Paint checks.
void PaintText(ImDrawList& list, const UiElement& element, const UiPainter::Context& context) {
    const Text& text = *element.text;
    const float size = static_cast<float>(text.fontSize) * element.scale;
    const InputField* editing = element.caretOf;
    // An empty field being edited still goes on, since LayoutText gives it one empty line on which
    // the caret stands.
    if (size < 1 || (text.text().empty() && !editing)) {
        return;
    }
    const ImFont* font = context.fonts.Pick(size, text.bold);
    if (!font) {
        return;
    }
    const std::string& content = text.text();
    const auto lines = UiPainter::LayoutText(*font, size, content, element.rect,
                                             text.horizontalAlignment(), text.verticalAlignment());
    const Color color = text.color;
    if (editing && editing->allSelected() && !content.empty()) {
        for (const UiPainter::Line& line : lines) {
            list.AddRectFilled(ImVec2(line.position.x - 2, line.position.y),
                               ImVec2(line.position.x + line.width + 2, line.position.y + size),
                               IM_COL32(70, 140, 255, 110), 3 * element.scale);
        }
    }
    // Dark or nearly transparent text gets no shadow. The offset is 6 % of the size but at least
    // one pixel: 2.4 pixels at size 40, 1 at size 12.
    const bool shadow = Luminance(color) > 0.55f && color.a > 0.2f;
    const float offset = std::max(1.0f, size * 0.06f);
    for (const UiPainter::Line& line : lines) {
        const char* begin = content.data() + line.begin;
        const char* end = content.data() + line.end;
        if (begin == end) {
            continue;
        }
        if (shadow) {
            list.AddText(font, size, ImVec2(line.position.x + offset, line.position.y + offset),
                         IM_COL32(0, 0, 0, static_cast<int>(120 * color.a)), begin, end);
        }
        list.AddText(font, size, ImVec2(line.position.x, line.position.y), ToImColor(color), begin,
                     end);
    }
    // The time is folded into the 1.06 s cycle: at 0.6 s the caret is hidden, at 1.2 s (0.14 into
    // the next cycle) it shows again. As the time restarts with each change of the text, the caret
    // stays visible while typing.
    if (editing && !lines.empty() &&
        std::fmod(std::max(context.caretSeconds, 0.0), 2 * kCaretBlinkSeconds) <
            kCaretBlinkSeconds) {
        const UiPainter::Line& last = lines.back();
        const float x = last.position.x + last.width + std::max(1.0f, size * 0.04f);
        const float width = std::max(2.0f, size * 0.07f);
        list.AddRectFilled(ImVec2(x, last.position.y + size * 0.08f),
                           ImVec2(x + width, last.position.y + size * 0.98f), ToImColor(color));
    }
}

}  // namespace

// On a screen 1920 wide, a panel of 1882 or more counts as covering it. At scale 1 a 200 x 40
// panel gets min(14, 10) = 10, so small ones don't turn into pills.
float UiPainter::PanelRounding(const UiRect& rect, float scale, int screenWidth, int screenHeight) {
    if (rect.width >= screenWidth * 0.98f || rect.height >= screenHeight * 0.98f) {
        return 0;
    }
    return std::max(0.0f,
                    std::min(kPanelRounding * scale, 0.25f * std::min(rect.width, rect.height)));
}

UiRect UiPainter::SolidCore(const UiRect& rect, float rounding) {
    // A rect inset by r(1 - 1/sqrt 2) has its corners on the arcs; two pixels more clear the
    // anti-aliased fringe and the arcs' chords.
    const float inset = std::max(rounding, 0.0f) * (1 - 0.70710678f) + 2;
    const float width = rect.width - 2 * inset, height = rect.height - 2 * inset;
    // Written as a negation so that NaN sizes end up here too. The result is a point at the
    // centre, which Intersection turns into an empty hole.
    if (!(width > 0 && height > 0)) {
        return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0, 0};
    }
    return {rect.x + inset, rect.y + inset, width, height};
}

// Lets ImGui write the normal fill, then edits it at the end of the buffers: the fan that fills
// the inside is replaced by a band of triangles between outline and hole, while the anti-aliased
// fringe is kept. Each early return leaves the complete fill in place.
bool UiPainter::FillRectAround(ImDrawList& list, const UiRect& rect, float rounding, unsigned color,
                               const UiRect& hole) {
    // These sizes mark where the fill's own vertices and indices will begin.
    const int firstVtx = list.VtxBuffer.Size;
    const int firstIdx = list.IdxBuffer.Size;
    list.AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.xMax(), rect.yMax()), color, rounding);
    const UiRect cut = Intersection(SolidCore(rect, rounding), hole);
    if (cut.width < 1 || cut.height < 1) {
        return false;
    }
    // ImGui's anti-aliased convex fill writes an inner and an outer vertex per outline point,
    // then a fan over the inner ones followed by the fringe's quads; anything else (no
    // anti-aliasing, a plain rect) is left as it is.
    const int points = (list.VtxBuffer.Size - firstVtx) / 2;
    // An outline of 28 points has 56 vertices, 26 fan triangles (78 indices) and 28 fringe quads
    // (168 indices).
    const int fanIndices = (points - 2) * 3;
    constexpr int kMaxPoints = 256;
    const bool wideIndices = sizeof(ImDrawIdx) > 2;
    // Checks that the buffers have exactly that layout before they are rewritten. Halving an odd
    // vertex count rounds down, which the third test catches. The last one makes sure that the
    // four corners still fit 16-bit indices, so the PrimReserve below cannot move to a new vertex
    // offset and break the indices counted from base.
    if (points < 3 || points > kMaxPoints || list.VtxBuffer.Size - firstVtx != 2 * points ||
        list.IdxBuffer.Size - firstIdx != fanIndices + 6 * points ||
        (!wideIndices && list._VtxCurrentIdx + 4 >= (1u << 16))) {
        return false;
    }
    // Indices count from the list's current vertex offset, whereas firstVtx is a place in the
    // whole buffer, so the two may differ.
    const unsigned base = list._VtxCurrentIdx - 2 * points;
    const ImDrawVert* inner = list.VtxBuffer.Data + firstVtx;  // every other one
    // The band's outer border is made of the fill's inner vertices, at every second place. The
    // fringe uses the same ones, so no seam opens between them.
    auto outer = [&](int k) { return inner[2 * (k % points)].pos; };
    const ImVec2 corners[4] = {ImVec2(cut.x, cut.y), ImVec2(cut.xMax(), cut.y),
                               ImVec2(cut.xMax(), cut.yMax()), ImVec2(cut.x, cut.yMax())};

    // The band between the outline and the hole, triangulated by walking both clockwise by
    // angle about the hole's centre; each step keeps its new diagonal clear of the hole.
    const Vec2 centre = cut.center();
    const float twoPi = 6.28318531f;
    const float start = std::atan2(corners[0].y - centre.y, corners[0].x - centre.x);
    // Angle from the hole's top-left corner, in 0 to 2 pi. With y pointing down it grows
    // clockwise, the way ImGui's outline runs.
    auto turn = [&](const ImVec2& p) {
        const float a = std::atan2(p.y - centre.y, p.x - centre.x) - start;
        return a < 0 ? a + twoPi : a;
    };
    // The walk starts at the first outline point past the top-left corner, so that both borders
    // begin at nearly the same angle.
    int first = 0;
    for (int k = 1; k < points; ++k) {
        if (turn(outer(k)) < turn(outer(first))) {
            first = k;
        }
    }
    // After a full round the index is back at the first point, but its angle must go on growing,
    // hence the added turn; cornerTurn does the same for its fifth corner.
    auto outerTurn = [&](int k) {
        return k == points ? turn(outer(first)) + twoPi : turn(outer(first + k));
    };
    auto cornerTurn = [&](int j) { return j == 4 ? twoPi : turn(corners[j]); };
    // Each step of the walk writes one triangle and uses up one outline edge or one hole edge, so
    // points + 4 triangles are the most there can be.
    std::array<unsigned, 3 * (kMaxPoints + 4)> band{};
    const unsigned cornerBase = base + 2 * static_cast<unsigned>(points);
    auto outerIndex = [&](int k) { return base + 2 * static_cast<unsigned>((first + k) % points); };
    int k = 0, j = 0, written = 0;
    while (k < points || j < 4) {
        // Stepping along the outline draws a diagonal from corner j to the next outline point,
        // which misses the hole if that point is outside either edge meeting at the corner.
        // Stepping along the hole needs the current point outside edge j.
        const bool canOuter = k < points && (OutsideEdge(cut, j + 3, outer(first + k + 1)) ||
                                             OutsideEdge(cut, j, outer(first + k + 1)));
        const bool canCorner = j < 4 && OutsideEdge(cut, j, outer(first + k));
        if (!canOuter && !canCorner) {
            return false;  // the hole reaches the outline here: keep the whole fill
        }
        band[written++] = outerIndex(k);
        // If both steps are possible, the one reaching the smaller angle is taken, which keeps the
        // borders level and the triangles compact. Once j is 4, canCorner is false and cornerTurn
        // is not asked for a corner that doesn't exist.
        if (canOuter && (!canCorner || outerTurn(k + 1) <= cornerTurn(j + 1))) {
            band[written++] = outerIndex(k + 1);
            band[written++] = cornerBase + static_cast<unsigned>(j % 4);
            ++k;
        } else {
            band[written++] = cornerBase + static_cast<unsigned>((j + 1) % 4);
            band[written++] = cornerBase + static_cast<unsigned>(j % 4);
            ++j;
        }
    }

    // Swap the fan for the band: the fringe moves up to where the fan began.
    const ImVec2 whiteUv = inner[0].uv;
    // The band has points + 4 triangles and the fan had points - 2, so this adds 18 indices
    // whatever the outline. PrimReserve may reallocate both buffers, which is why the texture
    // coordinate is copied before it and the index pointer taken after it.
    list.PrimReserve(written - fanIndices, 4);
    for (const ImVec2& corner : corners) {
        list.PrimWriteVtx(corner, whiteUv, color);
    }
    ImDrawIdx* indices = list.IdxBuffer.Data + firstIdx;
    // The two ranges can overlap, so memcpy would not do. The fringe must move before the band is
    // written, which goes right behind it.
    std::memmove(indices, indices + fanIndices,
                 6 * static_cast<size_t>(points) * sizeof(ImDrawIdx));
    for (int i = 0; i < written; ++i) {
        indices[6 * points + i] = static_cast<ImDrawIdx>(band[i]);
    }
    return true;
}

// Line offsets count bytes of the UTF-8 text, not characters. The first pass breaks the text and
// measures the lines; positions come afterwards, since the vertical alignment needs the number of
// lines.
std::vector<UiPainter::Line> UiPainter::LayoutText(const ImFont& font, float pixelSize,
                                                   std::string_view text, const UiRect& rect,
                                                   int horizontal, int vertical) {
    std::vector<Line> lines;
    const float fontScale = pixelSize / font.FontSize;
    const float wrap = rect.width > 0 ? rect.width : 0;
    const char* start = text.data();
    const char* end = text.data() + text.size();
    auto measure = [&](const char* a, const char* b) {
        return font.CalcTextSizeA(pixelSize, FLT_MAX, 0, a, b).x;
    };
    const char* paragraph = start;
    while (true) {
        const char* paragraphEnd = std::find(paragraph, end, '\n');
        const char* at = paragraph;
        // The body runs at least once, so an empty paragraph still yields a line: "a\n" gives two,
        // the second one empty.
        do {
            const char* lineEnd = paragraphEnd;
            if (wrap > 0 && measure(at, paragraphEnd) > wrap) {
                lineEnd = font.CalcWordWrapPositionA(fontScale, at, paragraphEnd, wrap);
                if (lineEnd <= at) {
                    lineEnd = at + 1;  // one glyph wider than the rect still makes progress
                    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the break is moved
                    // past them: a two-byte "é" is taken whole instead of being split.
                    while (lineEnd < paragraphEnd &&
                           (static_cast<unsigned char>(*lineEnd) & 0xC0) == 0x80) {
                        ++lineEnd;
                    }
                }
            }
            const char* shownEnd = lineEnd;
            while (shownEnd > at && shownEnd[-1] == ' ') {
                --shownEnd;  // spaces at a break take no room
            }
            Line line;
            line.begin = static_cast<size_t>(at - start);
            line.end = static_cast<size_t>(shownEnd - start);
            line.width = measure(at, shownEnd);
            lines.push_back(line);
            at = lineEnd;
            // Spaces after a break are skipped so that the next line starts with a word; spaces at
            // the very end don't produce another line.
            while (at < paragraphEnd && *at == ' ') {
                ++at;
            }
        } while (at < paragraphEnd);
        if (paragraphEnd == end) {
            break;
        }
        paragraph = paragraphEnd + 1;
    }
    const float lineHeight = pixelSize;
    const float total = lineHeight * static_cast<float>(lines.size());
    float y = rect.y;
    // Three lines of 20 pixels in a rect 100 high start 20 below its top; seven lines start 20
    // above it.
    if (vertical == 1) {
        y = rect.y + (rect.height - total) * 0.5f;
    } else if (vertical == 2) {
        y = rect.yMax() - total;
    }
    for (Line& line : lines) {
        float x = rect.x;
        if (horizontal == 1) {
            x = rect.x + (rect.width - line.width) * 0.5f;
        } else if (horizontal == 2) {
            x = rect.xMax() - line.width;
        }
        // Lines start on whole pixels, but y itself is not rounded, so errors don't add up: lines
        // of 20.4 pixels start at 0, 20, 41 and 61.
        line.position = Vec2(std::round(x), std::round(y));
        y += lineHeight;
    }
    return lines;
}

// An element with both gets its picture first, so that its label lies on top; later elements cover
// earlier ones.
void UiPainter::Paint(ImDrawList& list, std::span<const UiElement> elements,
                      const Context& context) {
    for (const UiElement& element : elements) {
        if (element.image) {
            PaintImage(list, element, context);
        }
        if (element.text) {
            PaintText(list, element, context);
        }
    }
}

}  // namespace lockhaul
