#pragma once

#include "ui/face/PreparedText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The label over a face panel or a dialog: first letter bold, the rest regular, with an accent
    bar under it. */
class SectionTitle final : public juce::Component
{
public:
    explicit SectionTitle (juce::String text);

    void setText (juce::String newText);
    const juce::String& getText() const noexcept { return text; }

    /** Scales the type; only a scale other than 1 also shrinks a title wider than the component. */
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    float scale = 1.0f;
    ui::PreparedText firstLetter, restOfTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionTitle)
};
} // namespace tulo
