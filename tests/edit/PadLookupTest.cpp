/*
 * Checks the lookups that turn a pad index into a label, an instrument flag or the id of the
 * sample it sounds. Indices on both sides of 0..31 are included: they must still give an answer,
 * namely the label of a real pad, false, or an empty id.
 */
#include "edit/PadLookup.h"
#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

using namespace tulo;

TEST (PadLookup, LabelsNameBankAndSlot)
{
    // Eight pads make a bank, so 9 is bank 1, slot 1, shown as B2. Pad 40 gives D1, not D8: the
    // bank stops at D while the slot is still 40 % 8 = 0.
    const std::vector<std::pair<int, juce::String>> cases { { 0, "A1" }, { 9, "B2" }, { 31, "D8" }, { -1, "A1" }, { 40, "D1" } };
    for (const auto& [pad, label] : cases)
        EXPECT_EQ (padLabel (pad), label) << pad;
}

TEST (PadLookup, InstrumentsAreFoundOnlyOnRealPads)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    auto node = pads.getPadParametersByIndex (7)->getTree();
    node.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    EXPECT_TRUE (padHasInstrument (pads, 7));
    EXPECT_FALSE (padHasInstrument (pads, 6));
    EXPECT_FALSE (padHasInstrument (pads, -1));
    EXPECT_FALSE (padHasInstrument (pads, 32));
}

TEST (PadLookup, MultiModePadsPlayTheirSourcePadsSample)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    pads.getPadParametersByIndex (10)->assignSampleId ("snare.wav");
    pads.getPadParametersByIndex (12)->assignSampleId ("own.wav");

    EXPECT_EQ (effectiveSampleIdForPad (pads, 10), "snare.wav");
    EXPECT_EQ (effectiveSampleIdForPad (pads, 12), "own.wav");
    EXPECT_EQ (effectiveSampleIdForPad (pads, 13), "");

    auto* bank = pads.getBankMultiMode (1);
    // Pad 10 becomes the source for pads 8 to 15, so pad 12 must now report snare.wav although
    // own.wav was assigned to it.
    bank->applyState (BankMultiMode::makeMultiPitchState (*pads.getPadParametersByIndex (10), 2, 0));
    for (int pad = 8; pad < 16; ++pad)
        EXPECT_EQ (effectiveSampleIdForPad (pads, pad), "snare.wav") << pad;
    EXPECT_EQ (effectiveSampleIdForPad (pads, 0), "");
    EXPECT_EQ (effectiveSampleIdForPad (pads, -1), "");
    EXPECT_EQ (effectiveSampleIdForPad (pads, 32), "");
}
