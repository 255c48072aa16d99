/*
 * Builds the editor's menus and hands them back by value without showing them. Item ids are an
 * index plus one, because JUCE reports 0 when a menu is dismissed, so a caller subtracts one from
 * any other answer. The pad menu reads live pad state while it is built, so it should be built
 * afresh for each showing.
 */
#include "WaveformEditorMenus.h"

#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "ui/waveform/CanvasShading.h"
#include "ui/waveform/KeyColours.h"

namespace tulo
{
namespace
{
    juce::String bankName (int bank) { return "Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)); }
} // namespace

juce::PopupMenu WaveformEditorMenus::padMenu (const IPadManager* pads, juce::LookAndFeel& look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    if (pads == nullptr)
        return menu;
    const auto selected = pads->getSelectedPad();
    for (int bank = 0; bank < 4; ++bank)
    {
        // A multi-mode bank's pads all show its source pad's sample.
        const auto* multi = pads->getBankMultiMode (bank);
        // Mode 0 means the bank plays its pads normally, as does a bank with no multi-mode object.
        const auto isMulti = multi != nullptr && multi->getActiveMode() != 0;
        juce::PopupMenu bankMenu;
        bankMenu.setLookAndFeel (&look);
        for (int slot = 0; slot < 8; ++slot)
        {
            const auto pad = bank * 8 + slot;
            // The source pad is a slot within its bank, so bank 2 with source 3 reads pad 19 for
            // all eight slots. Such a bank lists either eight entries or none, while label, id and
            // tick still follow the slot itself.
            const auto* params = pads->getPadParametersByIndex (isMulti ? bank * 8 + multi->getSourcePad() : pad);
            if (params == nullptr || params->getTree().getProperty (ids::sampleId).toString().isEmpty())
                continue;
            auto name = params->getPadName();
            if (name.isEmpty())
                name = samplenames::padDisplayName (*params);
            auto text = padLabel (pad) + (name.isNotEmpty() ? " - " + name : juce::String());
            if (isMulti)
                text << " (Multi)";
            bankMenu.addItem (pad + 1, text, true, pad == selected);
        }
        if (bankMenu.getNumItems() > 0)
            menu.addSubMenu (bankName (bank), bankMenu);
    }
    return menu;
}

juce::PopupMenu WaveformEditorMenus::exportBankMenu (int activeBank)
{
    juce::PopupMenu menu;
    for (int bank = 0; bank < 4; ++bank)
        menu.addItem (bank + 1, bankName (bank) + (bank == activeBank ? " (current)" : ""));
    return menu;
}

juce::PopupMenu WaveformEditorMenus::gridMenu (int division, juce::LookAndFeel& look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    for (int i = 0; i < 9; ++i)
        menu.addItem (i + 1, gridDivisionLabel (i), true, i == division);
    return menu;
}

juce::PopupMenu WaveformEditorMenus::keyMenu (const juce::String& storedKey, juce::Colour textColour, juce::LookAndFeel& look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    const auto& names = musicalKey::keyNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto colour = KeyColours::colourForKey (names[i]);
        // The tick needs an exact match, so a stored key that is not in the list leaves every key
        // unticked.
        menu.addColouredItem (i + 1, names[i], colour.isTransparent() ? textColour : colour, true, names[i] == storedKey);
    }
    menu.addSeparator();
    menu.addItem (25, "Reset to detected");
    return menu;
}
} // namespace tulo
