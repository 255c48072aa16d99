#pragma once

#include <juce_graphics/juce_graphics.h>
#include <map>
#include <memory>

namespace tulo
{
/** Every plug-in variant's icon, loaded at most once and kept, the answer "none" included;
    draws a row's icon with fallbacks to another variant and to a letter square. One live
    cache serves the process while some holder keeps it. Message thread, except `shared`. */
class PluginIconCache
{
public:
    /** The live cache, or a new empty one when every holder has let go. Any thread. */
    static std::shared_ptr<PluginIconCache> shared();

    /** Loaded on the first request for the pair; may be null. */
    juce::Image iconFor (const juce::String& format, const juce::String& fileOrIdentifier);

    void drawIcon (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& format, const juce::String& fileOrIdentifier, const juce::String& name, juce::Colour fill, juce::Colour letter);

    /** The chosen variant's icon, else the first other variant's that has one, else the
        letter square. */
    void drawBestIcon (juce::Graphics& g, juce::Rectangle<float> box, const juce::StringArray& formats, const juce::StringArray& filesOrIdentifiers, int chosen, const juce::String& name, juce::Colour fill, juce::Colour letter);

private:
    std::map<juce::String, juce::Image> icons;
};
} // namespace tulo
