#pragma once

#include "ui/face/ShadowCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The strip under the face with the maker's name line: square top corners, rounded bottom ones. */
class FooterComponent final : public juce::Component
{
public:
    /** The maker's name as the footer shows it; the About boxes credit the same name. */
    static constexpr const char* makerName = "Quorin Systems, Inc.";

    FooterComponent();

    /** The strip's outline for a size; the fill is clipped to it. */
    static juce::Path outline (float width, float height);

    void paint (juce::Graphics& g) override;

private:
    // The textured strip at the pixels it is drawn at, filled again only for a new size,
    // scale or texture.
    ui::ShadowCache backing;
    const juce::ImagePixelData* backingTexture = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterComponent)
};
} // namespace tulo
