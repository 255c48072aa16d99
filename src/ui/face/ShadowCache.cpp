#include "ui/face/ShadowCache.h"

#include <cmath>
#include <vector>

namespace tulo::ui
{
namespace
{
    /** A shadow some control drew, with what it was drawn from; the picture is held, so its
        pixels cannot be freed and reused by another picture while the entry stands. */
    struct SharedShadow
    {
        juce::Image picture;
        juce::Rectangle<float> area;
        std::uint64_t key;
        juce::Image shadow;
    };

    // Enough for every kind of button on the face; the oldest go first.
    constexpr std::size_t sharedShadowLimit = 64;

    std::vector<SharedShadow>& sharedShadows()
    {
        static std::vector<SharedShadow> shadows;
        return shadows;
    }
} // namespace

bool ShadowCache::takeShared (int width, int height, int margin, std::uint64_t key)
{
    for (const auto& entry : sharedShadows())
        if (entry.key == key && entry.area == cachedArea && entry.picture == cachedPicture && entry.shadow.getWidth() == width + 2 * margin
            && entry.shadow.getHeight() == height + 2 * margin)
        {
            cached = entry.shadow;
            cachedKey = key;
            return true;
        }
    return false;
}

void ShadowCache::share() const
{
    auto& shadows = sharedShadows();
    if (shadows.size() >= sharedShadowLimit)
        shadows.erase (shadows.begin());
    shadows.push_back ({ cachedPicture, cachedArea, cachedKey, cached });
}

bool ShadowCache::needsRender (int width, int height, int margin, std::uint64_t key) const noexcept
{
    return ! cached.isValid() || key != cachedKey || cached.getWidth() != width + 2 * margin
           || cached.getHeight() != height + 2 * margin;
}

juce::Image& ShadowCache::startRender (int width, int height, int margin, std::uint64_t key)
{
    cached = juce::Image (juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true, juce::NativeImageType());
    cachedKey = key;
    return cached;
}

void ShadowCache::drawCached (juce::Graphics& g, int margin) const
{
    if (! g.getClipBounds().isEmpty())
        g.drawImageAt (cached, -margin, -margin);
}

std::uint64_t ShadowCache::packShadowKey (int width, int height, int offsetX, int offsetY, int style) noexcept
{
    const auto offsetByte = [] (int offset)
    { return static_cast<std::uint64_t> (juce::jlimit (-128, 127, offset) + 128); }; // clamped first: no overflow
    return (static_cast<std::uint64_t> (static_cast<std::uint16_t> (width)))
           | (static_cast<std::uint64_t> (static_cast<std::uint16_t> (height)) << 16) | (offsetByte (offsetX) << 32)
           | (offsetByte (offsetY) << 40) | (static_cast<std::uint64_t> (static_cast<std::uint8_t> (style)) << 48);
}

juce::Point<float> ShadowCache::lightDirection (const juce::Component& component, juce::Point<float> point)
{
    const juce::Point<float> down { 0.0f, 1.0f };
    const auto* top = component.getTopLevelComponent();
    if (component.getParentComponent() == nullptr || top == nullptr)
        return down;

    const auto q = top->getLocalPoint (&component, point);
    const auto w = static_cast<float> (top->getWidth());
    const auto h = static_cast<float> (top->getHeight());
    const auto dx = q.x + 0.15f * w;
    const auto dy = q.y - 0.35f * h;
    const auto length = std::hypot (dx, dy);
    if (length > 0.01f)
        return { dx / length, dy / length };
    return down;
}
} // namespace tulo::ui
