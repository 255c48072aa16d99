#pragma once

#include "ui/face/PadMenuLookAndFeel.h"

namespace tulo
{
/** The popup menus of the rack: the machine's menu look with its own section headers. */
class RackMenuLookAndFeel : public PadMenuLookAndFeel
{
public:
    RackMenuLookAndFeel() : PadMenuLookAndFeel (false) {}

    /** The id of a section header item; it is disabled, so no menu ever returns it. */
    static constexpr int sectionHeaderId = -0x5ec7;

    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    /** JUCE 7 sizes its own section headers as items half again as high; ours are the menu
        font's height plus 12. */
    void getIdealSectionHeaderSize (const juce::String& text, int standardMenuItemHeight, int& idealWidth, int& idealHeight);

    /** A section header drawn and sized as above: a custom item, since JUCE 7 gives its own
        headers a fixed size. */
    static void addSectionHeader (juce::PopupMenu& menu, const juce::String& title);
    static bool isSectionHeader (const juce::PopupMenu::Item& item) noexcept;
};
} // namespace tulo
