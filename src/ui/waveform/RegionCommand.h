#pragma once

#include "state/PadRegion.h"
#include "ui/waveform/PadPoints.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tulo
{
class IPadManager;

/** One edit of a pad's regions ("Add Region", "Move Region", "Auto-Chop", ...): the whole
    region list with the play range, before and after. The editor has applied the change live;
    the first perform writes the same values again. */
class RegionCommand : public juce::UndoableAction
{
public:
    RegionCommand (IPadManager* padManager, int pad, std::vector<PadRegion> regionsBefore, std::vector<PadRegion> regionsAfter, PadPoints pointsBefore, PadPoints pointsAfter);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 120; }

private:
    /** Nothing for a missing manager or a pad outside 0..31; still a step that succeeds. */
    void apply (const std::vector<PadRegion>& regions, const PadPoints& points);

    IPadManager* padManager;
    int pad;
    std::vector<PadRegion> regionsBefore;
    std::vector<PadRegion> regionsAfter;
    PadPoints pointsBefore;
    PadPoints pointsAfter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionCommand)
};
} // namespace tulo
