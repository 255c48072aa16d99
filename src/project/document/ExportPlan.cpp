/*
 * Turns export settings and pad or group numbers into rates, bit depths and file names, and
 * collects the pads a segment plays. These are free functions without state of their own; names
 * given to pads and groups go through sanitiseFileName before they are joined to a number.
 */
#include "project/document/ExportPlan.h"

#include "project/document/ProjectFileNames.h"
#include "project/format/ProjectBundle.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

namespace tulo::project
{
namespace
{
    juce::String twoDigits (int number) { return juce::String (number).paddedLeft ('0', 2); }
} // namespace

double exportRateForSetting (int setting) noexcept { return setting == 48000 ? 48000.0 : 44100.0; }

int exportBitDepthForSetting (int setting) noexcept { return setting == 16 ? 16 : 24; }

juce::String padSlotName (int pad)
{
    // The clamp matters for a negative pad, whose remainder is negative too: pad -3 gives -2 and
    // becomes slot 1.
    const auto slot = juce::jlimit (1, padsPerBank, pad % padsPerBank + 1);
    return bankLetter (pad / padsPerBank) + juce::String (slot);
}

void collectSegmentPads (SequencerModel& sequencer, const IPadManager& pads, int segment, std::set<int>& into)
{
    if (! sequencer.hasSegment (segment))
        return;
    const auto& model = sequencer.getSegment (segment);
    for (int i = 0; i < model.getNumEvents(); ++i)
    {
        auto pad = model.getEvent (i).eventPad;
        if (pad < 0 || pad >= numPads)
            continue;
        const auto bank = pad / padsPerBank;
        // With eight pads a bank, an event on pad 9 whose bank has source pad 3 collects pad 8 + 3
        // = 11. The range is tested again below because this is no longer the number tested above.
        if (const auto* multi = pads.getBankMultiMode (bank); multi != nullptr && multi->getActiveMode() != 0)
            pad = bank * padsPerBank + multi->getSourcePad();
        if (pad >= 0 && pad < numPads)
            into.insert (pad);
    }
}

juce::String padStemFileName (int pad, const juce::String& padName)
{
    auto name = twoDigits (pad + 1) + "-" + padSlotName (pad);
    if (const auto safe = sanitiseFileName (padName); safe.isNotEmpty())
        name << "-" << safe;
    return name + ".wav";
}

juce::String groupStemFileName (int group, const juce::String& groupName)
{
    auto safe = sanitiseFileName (groupName);
    if (safe.isEmpty())
        safe = "Group " + juce::String (group);
    return twoDigits (group) + "-" + safe + ".wav";
}
} // namespace tulo::project
