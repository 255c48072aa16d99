/*
 * Renders a control's shadow layer into an image once and replays it on later paints. A render
 * starts with a check of key, scale and pixel size; if one differs, startRender supplies a cleared
 * image, the caller draws into it, and finishRender measures the result before drawCached uses it.
 * Shared shadows take a detour through one process-wide list, searched before rendering and added
 * to afterwards. Drawing then limits blending to the pixels that need it.
 */
#include "ui/face/ShadowCache.h"

#include "ui/face/assets/ScaledImageCache.h"

#include <cmath>
#include <vector>

namespace tulo::ui
{
float ShadowCache::physicalScaleOf (juce::Graphics& g) noexcept
{
    // The scale sizes images and is divided by in drawCached, so zero, infinity and NaN fall back
    // to 1.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
}

namespace
{
    // At least one pixel, so a tiny scale still makes a valid image; 100 logical pixels at 1.5
    // give 150.
    int shadowPixelsFor (int logical, float scale) { return juce::jmax (1, juce::roundToInt (static_cast<float> (logical) * scale)); }

    /** A shadow some control drew, with what it was drawn from; the picture is held, so its
        pixels cannot be freed and reused by another picture while the entry stands. */
    struct SharedShadow
    {
        juce::Image picture;
        juce::Rectangle<float> area;
        std::uint64_t key;
        float scale;
        juce::Image shadow;
        juce::Rectangle<int> shown;
        OpaqueInterior interior;
    };

    // Enough for every kind of button on the face; the oldest go first.
    constexpr std::size_t sharedShadowLimit = 64;

    std::vector<SharedShadow>& sharedShadows()
    {
        static std::vector<SharedShadow> shadows;
        return shadows;
    }
} // namespace

// Reads cachedPicture and cachedArea as part of the match, so the caller must store the new ones
// first. On a hit this cache holds the complete finished state and no render follows; on a miss
// nothing is changed.
bool ShadowCache::takeShared (int width, int height, int margin, std::uint64_t key, float scale)
{
    for (const auto& entry : sharedShadows())
        if (entry.key == key && entry.scale == scale && entry.area == cachedArea && entry.picture == cachedPicture
            && entry.shadow.getWidth() == shadowPixelsFor (width + 2 * margin, scale)
            && entry.shadow.getHeight() == shadowPixelsFor (height + 2 * margin, scale))
        {
            cached = entry.shadow;
            shownArea = entry.shown;
            interior = entry.interior;
            cachedKey = key;
            cachedScale = scale;
            return true;
        }
    return false;
}

void ShadowCache::share() const
{
    auto& shadows = sharedShadows();
    // New entries go to the back, so the front is the oldest. Controls already using the dropped
    // shadow keep it, as juce::Image is reference counted.
    if (shadows.size() >= sharedShadowLimit)
        shadows.erase (shadows.begin());
    shadows.push_back ({ cachedPicture, cachedArea, cachedKey, cachedScale, cached, shownArea, interior });
}

bool ShadowCache::needsRender (int width, int height, int margin, std::uint64_t key, float scale) const noexcept
{
    // Pixel size is checked besides the key because the margin, and the size in a caller's own
    // key, need not be part of it.
    return ! cached.isValid() || key != cachedKey || scale != cachedScale || cached.getWidth() != shadowPixelsFor (width + 2 * margin, scale)
           || cached.getHeight() != shadowPixelsFor (height + 2 * margin, scale);
}

juce::Image& ShadowCache::startRender (int width, int height, int margin, std::uint64_t key, float scale)
{
    // Cleared on creation, since the caller's drawing need not touch every pixel and the rest must
    // stay transparent.
    cached = juce::Image (juce::Image::ARGB, shadowPixelsFor (width + 2 * margin, scale), shadowPixelsFor (height + 2 * margin, scale), true, juce::NativeImageType());
    cachedKey = key;
    cachedScale = scale;
    return cached;
}

void ShadowCache::finishRender()
{
    // Comes first because the area and the interior must describe the image that is finally drawn.
    cached = withoutUnusedAlpha (cached);
    shownArea = nonTransparentArea (cached);
    interior = opaqueInteriorOf (cached);
}

void ShadowCache::drawCached (juce::Graphics& g, int width, int height, int margin) const
{
    if (g.getClipBounds().isEmpty() || shownArea.isEmpty())
        return;
    const auto draw = [&]
    {
        // Off scale 1 the image has more or fewer pixels than the control has units, so it is
        // placed by its logical rectangle.
        if (cachedScale != 1.0f)
            return drawPreparedImage (g, cached, interior, juce::Rectangle<int> (-margin, -margin, width + 2 * margin, height + 2 * margin).toFloat());
        if (interior.pixels.isNull())
            return g.drawImageAt (cached, -margin, -margin);
        // The opaque interior as a copy first, then the edge around it.
        const auto inside = interior.area - juce::Point<int> (margin, margin);
        g.drawImageAt (interior.pixels, inside.getX(), inside.getY());
        const juce::Graphics::ScopedSaveState saved (g);
        // Keeps the second draw off the interior already copied, which would otherwise be drawn
        // twice.
        g.excludeClipRegion (inside);
        g.drawImageAt (cached, -margin, -margin);
    };
    // With every pixel visible and nothing covered, clipping would gain nothing.
    if (shownArea == cached.getBounds() && coveredArea.isEmpty())
        return draw();
    // The renderer blends every pixel it is handed, a transparent one too.
    const juce::Graphics::ScopedSaveState saved (g);
    // From image pixels to control coordinates, rounded outwards so no edge is cut: at scale 2 and
    // margin 8, pixels 4 to 44 become -6 to 14.
    g.reduceClipRegion ((shownArea.toFloat() / cachedScale - juce::Point<float> (static_cast<float> (margin), static_cast<float> (margin)))
                            .getSmallestIntegerContainer());
    if (! coveredArea.isEmpty())
        g.excludeClipRegion (coveredArea);
    draw();
}

std::uint64_t ShadowCache::packShadowKey (int width, int height, int offsetX, int offsetY, int style) noexcept
{
    const auto offsetByte = [] (int offset)
    { return static_cast<std::uint64_t> (juce::jlimit (-128, 127, offset) + 128); }; // clamped first: no overflow
    // Each field is narrowed before its shift so it cannot spill into the next; offsets 2 and -3
    // become bytes 130 and 125.
    return (static_cast<std::uint64_t> (static_cast<std::uint16_t> (width)))
           | (static_cast<std::uint64_t> (static_cast<std::uint16_t> (height)) << 16) | (offsetByte (offsetX) << 32)
           | (offsetByte (offsetY) << 40) | (static_cast<std::uint64_t> (static_cast<std::uint8_t> (style)) << 48);
}

juce::Point<float> ShadowCache::lightDirection (const juce::Component& component, juce::Point<float> point)
{
    const juce::Point<float> down { 0.0f, 1.0f };
    const auto* top = component.getTopLevelComponent();
    // A component without a parent is its own top level, so there is no window to place the light
    // in.
    if (component.getParentComponent() == nullptr || top == nullptr)
        return down;

    const auto q = top->getLocalPoint (&component, point);
    const auto w = static_cast<float> (top->getWidth());
    const auto h = static_cast<float> (top->getHeight());
    // The light sits at (-0.15 w, 0.35 h). In a 1000 x 800 window that is (-150, 280), so a point
    // at (150, 680) gives (300, 400) and the unit vector (0.6, 0.8).
    const auto dx = q.x + 0.15f * w;
    const auto dy = q.y - 0.35f * h;
    const auto length = std::hypot (dx, dy);
    // Keeps the division away from a length near zero.
    if (length > 0.01f)
        return { dx / length, dy / length };
    return down;
}
} // namespace tulo::ui
