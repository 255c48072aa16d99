#include "ui/settings/SettingsCompositeRows.h"

namespace tulo
{
namespace
{
    /** Takes up to `cap` (and at most `share` of what is left) from the right of `right`,
        then a gap of up to 8: the two rows lay out their buttons the same way. */
    juce::Rectangle<int> takeRightButton (int& right, int share, int cap, int h)
    {
        const auto width = juce::jmin (share, cap, right);
        const juce::Rectangle<int> bounds (right - width, 0, width, h);
        right -= width;
        return bounds;
    }
} // namespace

SoundRow::SoundRow()
{
    for (auto* child : { static_cast<juce::Component*> (&box), static_cast<juce::Component*> (&previewButton), static_cast<juce::Component*> (&loadCustomButton) })
        addAndMakeVisible (*child);
}

SoundRow::~SoundRow() = default;

void SoundRow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    auto r = w;
    loadCustomButton.setBounds (takeRightButton (r, w / 3, 130, h));
    r -= juce::jmin (r, 8);
    previewButton.setBounds (takeRightButton (r, r / 3, 90, h));
    box.setBounds (0, 0, r - juce::jmin (r, 8), h);
}

StockSamplesRow::StockSamplesRow()
{
    for (auto* child : { static_cast<juce::Component*> (&toggle), static_cast<juce::Component*> (&loadButton), static_cast<juce::Component*> (&removeButton) })
        addAndMakeVisible (*child);
}

StockSamplesRow::~StockSamplesRow() = default;

void StockSamplesRow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    auto r = w;
    removeButton.setBounds (takeRightButton (r, w / 3, 110, h));
    r -= juce::jmin (r, 8);
    loadButton.setBounds (takeRightButton (r, r / 2, 100, h));
    toggle.setBounds (0, 0, r - juce::jmin (r, 8), h);
}
} // namespace tulo
