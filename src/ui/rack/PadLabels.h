#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class IPadManager;

/* Pad names for the menus and labels outside the machine face. Read-only. */
namespace padLabels
{
    /** "A1".."D8"; the bank letter is "?" for a pad outside the four banks (35 reads "?4"). */
    juce::String padCode (int pad);

    /** The pad's "padName", else its sample's display name; a pad of a bank in a multi mode
        is named by the bank's source pad. */
    juce::String padName (const IPadManager& padManager, int pad);

    /** `padName` for a pad 0..31 that plays a sample; otherwise empty. */
    juce::String loadedPadName (const IPadManager& padManager, int pad);

    /** The loaded pads by bank, one "Bank X" sub-menu per bank that has any; item ids are
        pad + 1 (so 0 means nothing chosen) and the selected pad is ticked. */
    juce::PopupMenu buildPadMenu (const IPadManager& padManager, juce::LookAndFeel* lookAndFeel, int selectedPad);
} // namespace padLabels
} // namespace tulo
