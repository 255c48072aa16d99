/*
 * Creates, sizes and polls the MIDI panel that follows the rows on a settings page; while no panel
 * exists it counts as zero height, and layout and polling leave the page alone.
 */
#include "ui/midi/MidiSettingsPanel.h"
#include "ui/settings/SettingsView.h"

namespace tulo
{
void SettingsView::addMidiPanel()
{
    // A panel from an earlier call is put back on the page, not replaced.
    if (midiPanel == nullptr)
        midiPanel = std::make_unique<MidiSettingsPanel> (processor);
    content.addAndMakeVisible (*midiPanel);
}

int SettingsView::midiPanelHeight() const { return midiPanel != nullptr ? midiPanel->contentHeight() : 0; }

void SettingsView::layoutMidiPanel (juce::Rectangle<int>& area)
{
    if (midiPanel != nullptr)
        midiPanel->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), midiPanel->contentHeight())));
}

void SettingsView::pollMidiPanel()
{
    if (midiPanel == nullptr)
        return;
    midiPanel->poll();
    // A rebuilt page may want another height; the outer viewport scrolls it whole.
    if (midiPanel->getHeight() != midiPanel->contentHeight())
        resized();
}
} // namespace tulo
