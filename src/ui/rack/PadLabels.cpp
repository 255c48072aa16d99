/*
 * Builds the pad codes, pad names and pad menu from what the pad manager holds, and changes
 * nothing in it. Names and the menu's sample test first map a pad to the one whose sound it plays,
 * whereas codes and item ids keep the pad's own number.
 */
#include "ui/rack/PadLabels.h"

#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
namespace padLabels
{
    namespace
    {
        /** The pad whose sound a pad plays: a multi-mode bank's pads all play its source pad. */
        int soundingPad (const IPadManager& padManager, int pad)
        {
            // The source pad counts within its bank and is limited to it: with eight pads per bank
            // and source pad 3, pads 8 to 15 all map to 3 + 8 = 11.
            const auto bank = pad / padsPerBank;
            if (const auto* multi = padManager.getBankMultiMode (bank); multi != nullptr && multi->getActiveMode() != 0)
                return juce::jlimit (0, padsPerBank - 1, multi->getSourcePad()) + padsPerBank * bank;
            return pad;
        }
    } // namespace

    juce::String padCode (int pad)
    {
        const auto bank = pad / padsPerBank;
        const auto letter = bank >= 0 && bank < 4 ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank))
                                                  : juce::String ("?");
        // Pad 9 has bank 1 and remainder 1, so it reads "B2".
        return letter + juce::String (pad % padsPerBank + 1);
    }

    juce::String padName (const IPadManager& padManager, int pad)
    {
        if (! validPad (pad))
            return {};
        const auto* parameters = padManager.getPadParametersByIndex (soundingPad (padManager, pad));
        if (parameters == nullptr)
            return {};
        // A name given to the pad itself wins over the one derived from its sample.
        if (const auto name = parameters->getPadName(); name.isNotEmpty())
            return name;
        return samplenames::padDisplayName (*parameters);
    }

    juce::String loadedPadName (const IPadManager& padManager, int pad)
    {
        if (pad < numPads && effectiveSampleIdForPad (padManager, pad).isNotEmpty())
            return padName (padManager, pad);
        return {};
    }

    juce::PopupMenu buildPadMenu (const IPadManager& padManager, juce::LookAndFeel* lookAndFeel, int selectedPad)
    {
        juce::PopupMenu menu;
        if (lookAndFeel != nullptr)
            menu.setLookAndFeel (lookAndFeel);

        for (int bank = 0; bank < numBanks; ++bank)
        {
            juce::PopupMenu banks;
            if (lookAndFeel != nullptr)
                banks.setLookAndFeel (lookAndFeel);
            bool any = false;
            for (int slot = 0; slot < padsPerBank; ++slot)
            {
                const auto pad = bank * padsPerBank + slot;
                // The sample looked for is the sounding pad's, so a bank in a multi mode lists
                // either all its pads or none, each under its own code but with the same name.
                const auto* parameters = padManager.getPadParametersByIndex (soundingPad (padManager, pad));
                if (parameters == nullptr || parameters->getSampleId().isEmpty())
                    continue;
                const auto name = padName (padManager, pad);
                banks.addItem (pad + 1, name.isNotEmpty() ? padCode (pad) + " - " + name : padCode (pad), true, pad == selectedPad);
                any = true;
            }
            if (any)
                menu.addSubMenu ("Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), banks);
        }
        return menu;
    }
} // namespace padLabels
} // namespace tulo
