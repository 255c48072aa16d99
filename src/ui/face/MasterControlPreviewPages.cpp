// The pages that fill the LCD when nothing else owns it: an open menu's title, the preview of
// its highlighted item, and the fader page of the tune, mix and pan modes.

#include "ui/face/MasterControlPreviewPages.h"

#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/lcd/FaceValueHelpers.h"

#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    // A cell shows its part of a bar in eighths of its height, and the four LCD lines times 8 give
    // the 32 steps of fullBar. These two constants and the line count have to change together.
    constexpr int eighthsPerCell = 8;
    constexpr int fullBar = 32;
    constexpr int barFirstColumn = 5;
    // These are compared with item.number, not with a position in the list: 20 and 13 are looked
    // for in the Setup menu, 6 in the Disk menu.
    constexpr int deleteSoundItem = 20;
    constexpr int exitMultiItem = 13;
    constexpr int clearBankItem = 6;

    juce::String rangeText (const MenuNavigationManager::Menu& menu)
    {
        return "[" + juce::String (menu.minNumber) + "-" + juce::String (menu.maxNumber) + "]";
    }

    juce::String numberBetweenArrows (int number)
    {
        return "<  " + juce::String (number) + "  >";
    }
} // namespace

MasterControlPreviewPages::MasterControlPreviewPages (const MasterControlPageContext& context) : screen (context.screen), links (context.links) {}

void MasterControlPreviewPages::showMenuTitlePage (MenuNavigationManager::MenuId id)
{
    if (links.menuNavigation() == nullptr || id == MenuNavigationManager::none)
        return;
    // The Sample menu has no title page of its own, so the title request becomes a preview of the
    // highlighted item, whose bounds check also covers a highlight outside the list.
    if (id == MenuNavigationManager::sample)
    {
        showMenuItemPreview (id, links.menuNavigation()->getHighlightedIndex());
        return;
    }
    const auto& menu = links.menuNavigation()->getMenu (id);
    screen.writePage (juce::StringArray { menu.title, rangeText (menu) }, 1);
}

void MasterControlPreviewPages::showMenuItemPreview (MenuNavigationManager::MenuId id, int index)
{
    if (links.menuNavigation() == nullptr || id == MenuNavigationManager::none)
        return;
    const auto& menu = links.menuNavigation()->getMenu (id);
    // The index is checked before the cast to size_t, because a negative one would turn into a
    // huge unsigned position.
    if (index < 0 || index >= static_cast<int> (menu.items.size()))
        return;
    const auto& item = menu.items[static_cast<size_t> (index)];
    const auto number = juce::String (item.number);

    // The first match decides the Setup page: an item's own prompt wins over the special texts for
    // items 20 and 13, and an item with none of these shows just its label. The branch returns in
    // every case, so requiresConfirm is not looked at for Setup items.
    if (id == MenuNavigationManager::setup)
    {
        // The Delete item names the pad it would empty; its label is the menu's word for it.
        if (item.prompt.isNotEmpty())
            screen.writePage (juce::StringArray { item.prompt, "(yes/no)", juce::String(), numberBetweenArrows (item.number) }, 1);
        else if (item.number == deleteSoundItem)
            screen.writePage (juce::StringArray { "Delete Pad " + links.padDisplayName() + "?", "(yes/no)", juce::String(), numberBetweenArrows (item.number) }, 1);
        else if (item.number == exitMultiItem)
            screen.writePage (juce::StringArray { item.label, "Confirm? (y/n)", juce::String(), numberBetweenArrows (item.number) }, 1);
        else
            screen.writePage (juce::StringArray { item.label, juce::String(), juce::String(), numberBetweenArrows (item.number) }, 1);
        return;
    }
    if (id == MenuNavigationManager::sample)
    {
        screen.writePage (juce::StringArray { menu.title, "<" + item.label + ">", juce::String(), "(Enter = Choose)" }, 1);
        return;
    }
    if (item.requiresConfirm)
    {
        auto question = item.label + "?";
        if (id == MenuNavigationManager::disk && item.number == clearBankItem)
        {
            // Without a pad manager the question names bank 0, so the page can still be drawn.
            question = "Clear Bank " + bankLetter (links.padManager() != nullptr ? links.padManager()->getActiveBank() : 0) + "?";
        }
        screen.writePage (juce::StringArray { question, "(yes/no)", juce::String(), numberBetweenArrows (item.number) }, 1);
        return;
    }
    screen.writePage (juce::StringArray { menu.title, rangeText (menu), juce::String(), "< " + number + ": " + item.label + " >" }, 1);
}

std::array<juce::juce_wchar, LCDDisplayComponent::lineCount> MasterControlPreviewPages::faderBarCells (int value)
{
    // Adding 63, just under half of 127, rounds the division to the nearest step. The lower limit
    // of 1 keeps a fader that is barely raised visible: value 1 would give 95 / 127 = 0. Values
    // outside the range end at an empty or a full bar.
    const auto height = value <= 0 ? 0 : value >= PerformanceModeManager::maxFaderValue ? fullBar
                                                                                        : juce::jmax (1, (fullBar * value + 63) / PerformanceModeManager::maxFaderValue);
    std::array<juce::juce_wchar, LCDDisplayComponent::lineCount> cells {};
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
    {
        // Lines count from the top but the bar grows from the bottom, so the last line takes the
        // first 8 eighths of the height.
        const auto fromBottom = LCDDisplayComponent::lineCount - 1 - line;
        const auto eighths = juce::jlimit (0, eighthsPerCell, height - fromBottom * eighthsPerCell);
        // Unicode places the lower block characters in a row, from one eighth at 0x2581 to the
        // full block at 0x2588, so the count can be added to 0x2580. Zero needs the space, since
        // 0x2580 itself is the upper half block.
        cells[static_cast<size_t> (line)] = eighths == 0 ? juce::juce_wchar (' ') : static_cast<juce::juce_wchar> (0x2580 + eighths);
    }
    return cells;
}

// Writes just the four cells of one fader, so a moving fader leaves the rest of the page alone.
// The column formula must match the one in showFaderModePage, or the bar would land beside the one
// already drawn.
void MasterControlPreviewPages::drawFaderBar (int fader, int value)
{
    if (fader < 0 || fader >= PerformanceModeManager::numFaders)
        return;
    const auto cells = faderBarCells (value);
    const auto column = barFirstColumn + 2 * fader;
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
        screen.lcd().setCharacter (column, line, cells[static_cast<size_t> (line)]);
}

void MasterControlPreviewPages::showFaderModePage (int mode)
{
    if (mode == Mode::none)
        return;
    // The lines are built whole and written once: a tick with nothing changed repaints nothing.
    std::array<std::array<juce::juce_wchar, LCDDisplayComponent::columnCount>, LCDDisplayComponent::lineCount> cells {};
    // The array starts out as zeros, and a zero character would end the line's string early, so
    // each cell gets a space first.
    for (auto& line : cells)
        line.fill (' ');
    const char* name = mode == Mode::tune ? "TUNE" : mode == Mode::mix ? "MIX"
                                                 : mode == Mode::pan   ? "PAN"
                                                                       : "";
    // The longest name, TUNE, fills columns 0 to 3 and stops just before column 4, where the first
    // fader's group begins.
    for (int i = 0; name[i] != 0; ++i)
        cells[0][static_cast<size_t> (i)] = static_cast<juce::juce_wchar> (name[i]);
    if (mode == Mode::tune)
    {
        cells[1][0] = '<';
        cells[1][3] = '>';
    }
    for (int fader = 0; fader < PerformanceModeManager::numFaders; ++fader)
    {
        // Each fader takes two columns: its number in an even one on the bottom line and its bar
        // in the next. Fader 0 has '1' in column 4 and its bar in column 5; fader 7 has '8' in
        // column 18 and its bar in column 19.
        cells[LCDDisplayComponent::lineCount - 1][static_cast<size_t> (4 + 2 * fader)] = static_cast<juce::juce_wchar> ('1' + fader);
        const auto value = links.performanceModes() != nullptr ? links.performanceModes()->faderValue (fader) : 0;
        const auto bar = faderBarCells (value);
        for (size_t line = 0; line < bar.size(); ++line)
            cells[line][static_cast<size_t> (barFirstColumn + 2 * fader)] = bar[line];
    }
    juce::StringArray lines;
    // The cell rows carry no terminating zero, so the length is passed to stop the string at the
    // end of its row.
    for (const auto& line : cells)
        lines.add (juce::String (juce::CharPointer_UTF32 (line.data()), line.size()));
    screen.writePage (lines, 0);
}
} // namespace tulo
