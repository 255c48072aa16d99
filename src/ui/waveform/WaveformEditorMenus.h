#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class IPadManager;

/** The waveform editor's pop-up menus, built from what they offer; the editor shows them
    and takes their answers. Message thread. */
class WaveformEditorMenus
{
public:
    /** A sub-menu "Bank A".."Bank D" for each bank with a loaded pad, one entry (id pad + 1)
        for each loaded pad, "(Multi)" after a pad of a multi-mode bank, the selected pad
        ticked; no entries without a pad manager. */
    static juce::PopupMenu padMenu (const IPadManager* pads, juce::LookAndFeel& look);
    /** "Bank A".."Bank D" (ids 1..4), the active bank marked "(current)". */
    static juce::PopupMenu exportBankMenu (int activeBank);
    /** The nine grid divisions (ids 1..9), the current one ticked. */
    static juce::PopupMenu gridMenu (int division, juce::LookAndFeel& look);
    /** The 24 keys (ids 1..24) in their colours (plain ones in `textColour`), the stored one
        ticked, then 25 "Reset to detected". */
    static juce::PopupMenu keyMenu (const juce::String& storedKey, juce::Colour textColour, juce::LookAndFeel& look);
};
} // namespace tulo
