#pragma once

#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MenuNavigationManager.h"

#include <array>

namespace tulo
{
/** The pages that fill the master control's LCD when nothing else owns it: an open menu's
    title, the preview of its highlighted item, and the fader page of the tune, mix and pan
    modes. Message thread. */
class MasterControlPreviewPages
{
public:
    explicit MasterControlPreviewPages (const MasterControlPageContext& context);

    /** The open menu's title and number range; the Sample menu shows its highlighted item. */
    void showMenuTitlePage (MenuNavigationManager::MenuId id);
    /** What choosing the highlighted item would do; nothing for an index outside the menu. */
    void showMenuItemPreview (MenuNavigationManager::MenuId id, int index);
    /** Fader modes 1..3: the mode's name and the eight faders as bars over their numbers. */
    void showFaderModePage (int mode);
    /** The fader's level as a bar of eighths in its LCD column (5, 7 .. 19), lines 3 up to 0. */
    void drawFaderBar (int fader, int value);
    /** The four cells, line 0 (top) to 3, of a fader bar of 32 eighths for a value 0..127. */
    static std::array<juce::juce_wchar, LCDDisplayComponent::lineCount> faderBarCells (int value);

private:
    MasterControlScreen& screen;
    MasterControlLinks& links;
};
} // namespace tulo
