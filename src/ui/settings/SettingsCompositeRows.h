#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The metronome's sound row: the list of clicks, a Preview button and a button that loads
    the user's own click. */
class SoundRow final : public juce::Component
{
public:
    SoundRow();
    ~SoundRow() override;

    void resized() override;

    juce::ComboBox box;
    juce::TextButton loadCustomButton { "Load custom..." };
    juce::TextButton previewButton { "Preview" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundRow)
};

/** The stock samples' row: the startup switch and buttons that load the stock kit into empty
    pads or take it off the pads now. */
class StockSamplesRow final : public juce::Component
{
public:
    StockSamplesRow();
    ~StockSamplesRow() override;

    void resized() override;

    juce::ToggleButton toggle;
    juce::TextButton loadButton { "Load now" };
    juce::TextButton removeButton { "Remove now" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StockSamplesRow)
};
} // namespace tulo
