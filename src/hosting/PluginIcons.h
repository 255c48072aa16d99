#pragma once

#include <juce_graphics/juce_graphics.h>

/** The small picture a VST3 bundle may carry in its resources folder, for the plug-in views.
    Reads only the bundle's files and keeps nothing between calls. */
namespace pluginIcons
{
/** A 64 x 64 image from the bundle's "Plugin.ico", its other icon files, else its most
    nearly square PNG files; null when there is none or the format is not VST3. */
juce::Image loadIcon (const juce::String& formatName, const juce::String& fileOrIdentifier);

/** The widest PNG image among an icon file's entries; entries in other forms are skipped. */
juce::Image decodeIcoPng (const juce::MemoryBlock& data);

/** Null for null, the image itself at 64 x 64, else a 64 x 64 letter-boxed copy. */
juce::Image scaleTo64 (const juce::Image& image);
} // namespace pluginIcons
