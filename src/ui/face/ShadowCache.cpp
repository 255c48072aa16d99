#include "ui/face/ShadowCache.h"

#include <cmath>

namespace tulo::ui
{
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
    { return static_cast<std::uint64_t> (juce::jlimit (0, 255, offset + 128)); };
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
