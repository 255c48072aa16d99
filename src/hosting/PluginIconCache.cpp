/*
 * Paints plug-in pictures from a process-wide cache keyed by format and identifier. Callers hold
 * the shared pointer from `shared`; `drawBestIcon` picks a variant and passes it to `drawIcon`,
 * and both look it up through `iconFor`, which goes to the disk on a miss. The map itself has no
 * lock; only finding or making the cache is guarded.
 */
#include "hosting/PluginIconCache.h"

#include "hosting/PluginIcons.h"

namespace tulo
{
std::shared_ptr<PluginIconCache> PluginIconCache::shared()
{
    static juce::SpinLock lock;
    static std::weak_ptr<PluginIconCache> live;

    // Held across the check and the creation, so two threads cannot each make a cache. The weak
    // pointer keeps nothing alive.
    const juce::SpinLock::ScopedLockType scoped (lock);
    if (auto cache = live.lock())
        return cache;
    auto cache = std::make_shared<PluginIconCache>();
    live = cache;
    return cache;
}

juce::Image PluginIconCache::iconFor (const juce::String& format, const juce::String& fileOrIdentifier)
{
    const auto key = format + "|" + fileOrIdentifier;
    if (const auto found = icons.find (key); found != icons.end())
        return found->second;

    auto image = fileOrIdentifier.isNotEmpty() ? pluginIcons::loadIcon (format, fileOrIdentifier) : juce::Image();
    icons.emplace (key, image);
    return image;
}

void PluginIconCache::drawIcon (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& format, const juce::String& fileOrIdentifier, const juce::String& name, juce::Colour fill, juce::Colour letter)
{
    if (const auto image = iconFor (format, fileOrIdentifier); image.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, box, juce::RectanglePlacement::centred);
        return;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (box, 0.22f * box.getHeight());
    const auto initial = name.trim().substring (0, 1).toUpperCase();
    // Only an ASCII initial is drawn: " reverb" shows R, while an empty name or "Émile" leaves the
    // plain square.
    if (initial.isNotEmpty() && initial[0] < 128)
    {
        g.setColour (letter);
        g.setFont (juce::Font (0.62f * box.getHeight(), juce::Font::bold));
        g.drawText (initial, box, juce::Justification::centred, false);
    }
}

void PluginIconCache::drawBestIcon (juce::Graphics& g, juce::Rectangle<float> box, const juce::StringArray& formats, const juce::StringArray& filesOrIdentifiers, int chosen, const juce::String& name, juce::Colour fill, juce::Colour letter)
{
    const auto count = juce::jmin (formats.size(), filesOrIdentifiers.size());
    if (count > 0)
    {
        // A choice outside the lists is clamped: with 3 variants, -1 tries the first and 7 the
        // last.
        const auto first = juce::jlimit (0, count - 1, chosen);
        auto tryVariant = [&] (int index)
        {
            if (! iconFor (formats[index], filesOrIdentifiers[index]).isValid())
                return false;
            drawIcon (g, box, formats[index], filesOrIdentifiers[index], name, fill, letter);
            return true;
        };
        if (tryVariant (first))
            return;
        for (int index = 0; index < count; ++index)
            if (index != first && tryVariant (index))
                return;
    }
    // The empty identifier gives a null image, so this draws the letter square.
    drawIcon (g, box, {}, {}, name, fill, letter);
}
} // namespace tulo
