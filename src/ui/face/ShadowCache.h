#pragma once

#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tulo::ui
{
/** One control's pre-rendered layer: its drop shadow, or a textured backing clipped to its
    outline. Either is too dear to draw on every repaint, so it is drawn once into an image
    larger than the control by a margin and drawn again only when its key (size, whole-pixel
    offset, style) or the scale changes. Message thread. */
class ShadowCache
{
public:
    ShadowCache() = default;

    /** Draws the cached shadow, rendered at the physical pixels g draws it at (so a scaled face
        copies it rather than resampling it on every paint), with g's origin at the control's top-left, first re-rendering it
        through draw (a callable taking the image's graphics, whose origin is the control's
        top-left too; a template, so a repaint builds no std::function) when the key or the size
        changed. Nothing for a width or height of 0 or less. */
    template <typename Draw>
    void render (juce::Graphics& g, int width, int height, int margin, std::uint64_t key, Draw&& draw)
    {
        if (width <= 0 || height <= 0)
            return;
        const auto m = juce::jmax (margin, 0);
        const auto scale = physicalScaleOf (g);
        if (needsRender (width, height, m, key, scale))
        {
            {
                juce::Graphics shadowGraphics (startRender (width, height, m, key, scale));
                shadowGraphics.addTransform (juce::AffineTransform::scale (scale));
                shadowGraphics.setOrigin ({ m, m });
                draw (shadowGraphics);
            }
            finishRender();
        }
        drawCached (g, width, height, m);
    }

    /** As render, for a shadow that controls share: one drawing the same picture in the same
        place under the same key takes the shadow another has drawn, so a row of like buttons
        blurs one. The picture and the area complete the key. */
    template <typename Draw>
    void renderShared (juce::Graphics& g, int width, int height, int margin, std::uint64_t key, const juce::Image& picture,
                       juce::Rectangle<float> area, Draw&& draw)
    {
        if (width <= 0 || height <= 0)
            return;
        const auto m = juce::jmax (margin, 0);
        const auto scale = physicalScaleOf (g);
        if (needsRender (width, height, m, key, scale) || picture != cachedPicture || area != cachedArea)
        {
            cachedPicture = picture;
            cachedArea = area;
            if (! takeShared (width, height, m, key, scale))
            {
                {
                    juce::Graphics shadowGraphics (startRender (width, height, m, key, scale));
                    shadowGraphics.addTransform (juce::AffineTransform::scale (scale));
                    shadowGraphics.setOrigin ({ m, m });
                    draw (shadowGraphics);
                }
                finishRender();
                share();
            }
        }
        drawCached (g, width, height, m);
    }

    /** Width and height in bits 0-31, each offset + 128 (clamped to 0..255) in bits 32-47, the
        style byte in bits 48-55. Bit 63 stays clear, so no key equals the empty cache's. */
    static std::uint64_t packShadowKey (int width, int height, int offsetX, int offsetY, int style) noexcept;

    /** The unit vector from the face's one light, left of the window at 35 % of its height, to
        the point (in the control's coordinates); straight down without a parent or at the
        light itself. */
    static juce::Point<float> lightDirection (const juce::Component& component, juce::Point<float> point);

    /** The area, in the control's coordinates, that the control's next paints cover with
        opaque pixels straight after its shadow: the shadow is not blended under it. Empty
        leaves out nothing. */
    void leaveOut (juce::Rectangle<int> covered) noexcept { coveredArea = covered; }

    const juce::Image& image() const noexcept { return cached; }
    std::uint64_t key() const noexcept { return cachedKey; }

    static constexpr std::uint64_t emptyKey = std::uint64_t { 1 } << 63;

private:
    static float physicalScaleOf (juce::Graphics& g) noexcept;
    bool needsRender (int width, int height, int margin, std::uint64_t key, float scale) const noexcept;
    juce::Image& startRender (int width, int height, int margin, std::uint64_t key, float scale);
    /** Keeps the rendered layer as it is cheapest to draw: an opaque one as RGB, its opaque
        interior apart, and the area its visible pixels cover, so a paint blends none of its
        transparent margin. */
    void finishRender();
    void drawCached (juce::Graphics& g, int width, int height, int margin) const;
    bool takeShared (int width, int height, int margin, std::uint64_t key, float scale);
    void share() const;

    juce::Image cached;
    juce::Rectangle<int> shownArea;
    OpaqueInterior interior;
    juce::Rectangle<int> coveredArea;
    std::uint64_t cachedKey = emptyKey;
    float cachedScale = 1.0f;
    juce::Image cachedPicture;
    juce::Rectangle<float> cachedArea;
};
} // namespace tulo::ui
