#pragma once

#include <juce_graphics/juce_graphics.h>

/** The machine UI's embedded typefaces, made once per process and shared by every view.

    Each accessor gives the face's typeface at a height in pixels, or the system fallback
    when the embedded typeface cannot be made. Message thread. */
class MachineAssets
{
public:
    MachineAssets() = delete;

    static juce::Font europaFont (float height);
    static juce::Font europaBoldFont (float height);
    static juce::Font bebasFont (float height);
    static juce::Font kirtBoldFont (float height);

    /** A font on the typeface at the height; no juce::FontOptions in this framework version. */
    static juce::Font fontFor (const juce::Typeface::Ptr& typeface, float height);
};
