#pragma once

#include "ui/face/PadMenuLookAndFeel.h"

namespace tulo
{
/** The look of the waveform editor's pad menu: entries start at the left, with the pad label
    ("A3") in bold before the rest of the text. */
class WaveformPadSelectorLookAndFeel : public PadMenuLookAndFeel
{
public:
    WaveformPadSelectorLookAndFeel();

    void drawMenuItemText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                           juce::Justification justification) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
};
} // namespace tulo
