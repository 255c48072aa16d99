/*
 * Stacks the descriptor rows of the MIDI section above a panel that is made once and reused, and
 * asks for a new layout when the panel's wanted height changes.
 */
#include "ui/settings/MidiSettingsTab.h"

#include "processor/SettingsKeyTable.h"
#include "ui/midi/MidiSettingsPanel.h"
#include "ui/settings/SettingsRowBuilder.h"
#include "ui/settings/SettingsRowModel.h"

namespace tulo
{
MidiSettingsTab::MidiSettingsTab (SettingsPageHost& owner) : host (owner) {}

// Defined here because the unique_ptr needs the complete MidiSettingsPanel to delete it.
MidiSettingsTab::~MidiSettingsTab() = default;

void MidiSettingsTab::build()
{
    SettingsRowBuilder (host).buildDescriptorTab (static_cast<int> (SettingsSection::midi));
    if (panel == nullptr)
        panel = std::make_unique<MidiSettingsPanel> (host.processor());
    host.content().addAndMakeVisible (*panel);
}

void MidiSettingsTab::layout (juce::Rectangle<int> area)
{
    host.rows().layoutRows (area);
    // The panel never gets more than is left of the area; with too little room it is cut to that
    // height.
    if (panel != nullptr)
        panel->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), panel->contentHeight())));
}

int MidiSettingsTab::contentHeight (int) const
{
    return host.rows().contentHeight() + (panel != nullptr ? panel->contentHeight() : 0);
}

void MidiSettingsTab::tick()
{
    if (panel == nullptr)
        return;
    panel->poll();
    // A rebuilt page may want another height; the outer viewport scrolls it whole.
    if (panel->getHeight() != panel->contentHeight())
        host.relayout();
}
} // namespace tulo
