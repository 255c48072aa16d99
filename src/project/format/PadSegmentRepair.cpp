/*
 * Repairs a loaded state tree in place: children of the wrong type are dropped, short structures
 * filled up and numbers brought into range. Control enters through repairPads and repairSegments;
 * the first works down from banks to pads and multi-mode instances, which share repairPadSound,
 * and the second settles a segment's time signature before it judges the events. Drops and resets
 * go to the RepairReport under a path built from child indices. A juce::ValueTree is a handle to
 * shared data, so trees taken by value still change the caller's tree, and the null undo manager
 * keeps these edits out of any undo history.
 */
#include "project/format/PadSegmentRepair.h"

#include "state/Identifiers.h"
#include "state/MachineCounts.h"

#include <cmath>

namespace tulo::project
{
namespace
{
    constexpr int ticksPerWholeNote = 3840; // 960 per quarter note
    // Bounds both lengthBars and the tick limit, so events are held to the longest allowed segment
    // and not to the segment's current length.
    constexpr int maxSegmentBars = 99;

    juce::String indexed (const juce::String& prefix, int index) { return prefix + "[" + juce::String (index) + "]"; }

    // The emptiness test is needed because containsOnly is true for an empty string. Signs and
    // inner blanks fail.
    bool isDigitsOnly (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

    // Each of these divides ticksPerWholeNote evenly (3840 / 32 = 120), so the integer division in
    // tickLimit loses no ticks.
    bool isStoredDenominator (int d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

    /** Drops the non-pad children among a bank's first 8, then inserts empty pads in front of
        a child that slid into those 8, so that the bank model never wraps it as a pad. */
    void keepPadsFirst (juce::ValueTree& bank, const juce::String& b, RepairReport& report)
    {
        // Runs backwards so that a removal never shifts an index still to be visited, and the
        // reported index is the one the child had on arrival.
        for (int j = juce::jmin (bank.getNumChildren(), padsPerBank); --j >= 0;)
        {
            if (! bank.getChild (j).hasType (ids::pad))
            {
                bank.removeChild (j, nullptr);
                report.addDropped (indexed (b, j), "not a pad child among the first 8");
            }
        }

        // A removal above pulls later children forward. With one bad child among seven pads and a
        // multiMode at index 8, the multiMode slides to 7; one empty pad is inserted there and
        // pushes it back to 8.
        for (int j = 0; j < juce::jmin (bank.getNumChildren(), padsPerBank); ++j)
        {
            if (! bank.getChild (j).hasType (ids::pad))
            {
                // The bank model appends empty pads to a short bank in the same way.
                while (j < padsPerBank)
                    bank.addChild (juce::ValueTree (ids::pad), j++, nullptr);
                // The inner loop has filled every index up to the last pad slot, so nothing is
                // left to check.
                break;
            }
        }
    }

    void repairMultiMode (juce::ValueTree& multiMode, const juce::String& m, RepairReport& report)
    {
        clampIntProperty (multiMode, ids::multiSourcePad, 0, 7, m, report);

        int instances = 0;
        for (const auto& child : multiMode)
            if (child.hasType (ids::multiInstance))
                ++instances;

        if (instances < padsPerBank)
        {
            // Only adds: a node with 5 instances gets 3 empty ones at the end, and one with more
            // than 8 keeps them all.
            for (int k = instances; k < padsPerBank; ++k)
                multiMode.appendChild (juce::ValueTree (ids::multiInstance), nullptr);
            report.addFixed (m, "multiInstance children topped up " + juce::String (instances) + " -> 8");
        }

        // The path index is the position among all children, so a child of another type in front
        // shifts it.
        for (int x = 0; x < multiMode.getNumChildren(); ++x)
            if (multiMode.getChild (x).hasType (ids::multiInstance))
                repairPadSound (multiMode.getChild (x), m + indexed ("/multiInstance", x), report, true);
    }

    // A node without regions hands in an invalid tree, which has no children, so the loop does not
    // run. The same holds for cue points and events.
    void repairRegions (juce::ValueTree regions, const juce::String& path, RepairReport& report)
    {
        for (int i = regions.getNumChildren(); --i >= 0;)
        {
            auto region = regions.getChild (i);
            const auto r = path + indexed ("/regions", i);
            if (! region.hasType (ids::region))
            {
                regions.removeChild (i, nullptr);
                report.addDropped (r, "not a region child");
                continue;
            }

            double start = 0.0, end = 0.0;
            // Both numbers must be readable before they are compared. The strict start < end also
            // rejects an empty range: 0.25 to 0.25 is dropped, 0 to 1 is kept.
            if (readFiniteNumber (region.getProperty (ids::regionStart), start)
                && readFiniteNumber (region.getProperty (ids::regionEnd), end) && 0.0 <= start && start < end && end <= 1.0)
            {
                clampIntProperty (region, ids::regionColorIndex, 0, 7, r, report);
                continue;
            }

            regions.removeChild (i, nullptr);
            report.addDropped (r, "region range invalid (needs 0 <= start < end <= 1)");
        }
    }

    void repairCuePoints (juce::ValueTree cuePoints, const juce::String& path, RepairReport& report)
    {
        for (int i = cuePoints.getNumChildren(); --i >= 0;)
        {
            auto cue = cuePoints.getChild (i);
            const auto c = path + indexed ("/cuePoints", i);
            if (! cue.hasType (ids::cuePoint))
            {
                cuePoints.removeChild (i, nullptr);
                report.addDropped (c, "not a cuePoint child");
                continue;
            }
            // A cue without a position is left as it is; only a position that is present can be
            // judged invalid.
            if (! cue.hasProperty (ids::cuePosition))
                continue;

            double position = 0.0;
            // Exactly 1.0 is still a valid position; anything above it removes the cue.
            if (! readFiniteNumber (cue.getProperty (ids::cuePosition), position) || position > 1.0)
            {
                cuePoints.removeChild (i, nullptr);
                report.addDropped (c, "cuePosition invalid");
            }
            else if (position < 0.0 && position != -1.0)
            {
                // The node stays, so later cues keep their indices: -0.25 becomes -1.0, while a
                // stored -1.0 passes without a report.
                cue.setProperty (ids::cuePosition, -1.0, nullptr);
                report.addFixed (c, "negative cuePosition -> tombstone");
            }
        }
    }

    /** Ticks 0..limit of the longest segment (99 bars) in the time signature; numerator 1..32
        and a stored denominator keep it well inside 32 bits. */
    int tickLimit (int numerator, int denominator)
    {
        // For 4/4 a bar is 4 * 3840 / 4 = 3840 ticks, so the last valid tick is 99 * 3840 - 1 =
        // 380159. The denominator must not be zero.
        return maxSegmentBars * (numerator * ticksPerWholeNote / denominator) - 1;
    }

    // An event whose pad or tick is unusable is dropped, since neither has a sensible substitute;
    // its other values are only clamped.
    void repairEvents (juce::ValueTree events, const juce::String& s, int limit, RepairReport& report)
    {
        for (int j = events.getNumChildren(); --j >= 0;)
        {
            auto event = events.getChild (j);
            const auto e = s + indexed ("/events", j);
            if (! event.hasType (ids::event))
            {
                events.removeChild (j, nullptr);
                report.addDropped (e, "not an event child");
                continue;
            }

            double pad = 0.0;
            // The test is made on the double, before the cast to int, because casting a value that
            // int cannot hold is undefined.
            if (! readFiniteNumber (event.getProperty (ids::eventPad), pad) || pad < 0.0 || pad >= numPads)
            {
                events.removeChild (j, nullptr);
                report.addDropped (e, "eventPad out of range");
                continue;
            }

            double tick = 0.0;
            // The limit is compared with the truncated tick, which is what gets stored. In 4/4,
            // 380159.7 passes and becomes 380159, while 380160 is dropped.
            if (! readFiniteNumber (event.getProperty (ids::tick), tick) || tick < 0.0 || std::trunc (tick) > limit)
            {
                events.removeChild (j, nullptr);
                report.addDropped (e, "tick out of range");
                continue;
            }

            // Stores whole numbers, so a pad of 2.7 becomes 2. This rounding is not reported.
            event.setProperty (ids::eventPad, static_cast<int> (pad), nullptr);
            event.setProperty (ids::tick, static_cast<int> (tick), nullptr);
            clampIntProperty (event, ids::gateLength, 0, 1073741823, e, report);
            clampRealProperty (event, ids::pitchOffset, -55.0, 64.0, e, report);
            clampRealProperty (event, ids::velocity, 0.0, 1.0, e, report);
        }
    }
} // namespace

void repairPads (juce::ValueTree pads, RepairReport& report)
{
    if (! pads.isValid())
        return;

    clampIntProperty (pads, ids::activeBank, 0, numBanks - 1, "pads", report);

    // Foreign children go first, so that the count below and the bank indices in later paths cover
    // banks only.
    for (int i = pads.getNumChildren(); --i >= 0;)
    {
        if (! pads.getChild (i).hasType (ids::bank))
        {
            pads.removeChild (i, nullptr);
            report.addDropped (indexed ("pads", i), "not a bank child");
        }
    }

    // Cuts from the end, so the first numBanks banks survive.
    while (pads.getNumChildren() > numBanks)
    {
        pads.removeChild (pads.getNumChildren() - 1, nullptr);
        report.addDropped ("pads", "extra bank child beyond " + juce::String (numBanks));
    }

    for (int h = 0; h < pads.getNumChildren(); ++h)
    {
        auto bank = pads.getChild (h);
        const auto b = indexed ("pads/bank", h);
        // Has to come before the loop below: it settles the child indices used in the paths, and
        // the empty pads it inserts are then repaired like the others.
        keepPadsFirst (bank, b, report);

        for (int j = 0; j < bank.getNumChildren(); ++j)
        {
            auto child = bank.getChild (j);
            if (child.hasType (ids::pad))
            {
                const auto q = b + indexed ("/pad", j);
                repairPadSound (child, q, report, false);
                // Effect chains are repaired for pads only; multi-mode instances get
                // repairPadSound alone.
                auto chain = child.getChildWithName (ids::effectChain);
                if (chain.isValid())
                    repairEffectChain (chain, q + "/effectChain", report);
            }
            else if (child.hasType (ids::multiMode))
            {
                repairMultiMode (child, b + "/multiMode", report);
            }
        }
    }
}

void repairPadSound (juce::ValueTree node, const juce::String& path, RepairReport& report, bool multiInstance)
{
    if (! node.isValid())
        return;

    if (! multiInstance)
    {
        // Both count from 1, so 0 is out of range and numGroups is allowed.
        clampIntProperty (node, ids::channelAssignment, 1, numGroups, path, report);
        clampIntProperty (node, ids::mixGroup, 1, numGroups, path, report);
    }

    // Each point is clamped before the pair is compared. A start of 1.4 with an end of 0.6 becomes
    // 1.0 and 0.6, which the order test then resets to 0 and 1.
    clampRealProperty (node, ids::startPoint, 0.0, 1.0, path, report);
    clampRealProperty (node, ids::endPoint, 0.0, 1.0, path, report);

    double start = 0.0, end = 0.0;
    // Equal points pass here, unlike in a region, where an empty range is dropped.
    if (readFiniteNumber (node.getProperty (ids::startPoint), start) && readFiniteNumber (node.getProperty (ids::endPoint), end)
        && start > end)
    {
        report.addFixed (path, "startPoint > endPoint -> reset to [0,1]");
        node.setProperty (ids::startPoint, 0.0, nullptr);
        node.setProperty (ids::endPoint, 1.0, nullptr);
    }

    requireNumber (node, ids::pitch, path, report);
    requireNumber (node, ids::volume, path, report);
    requireNumber (node, ids::pan, path, report);

    repairRegions (node.getChildWithName (ids::regions), path, report);
    repairCuePoints (node.getChildWithName (ids::cuePoints), path, report);
}

bool parseTimeSignature (const juce::String& text, juce::int32& numerator, juce::int32& denominator)
{
    // Splits at the first slash. "3/4/4" leaves "4/4" as the denominator, which is not all digits,
    // and text without a slash leaves it empty; both fail.
    const int slash = text.indexOfChar ('/');
    const auto numeratorText = (slash < 0 ? text : text.substring (0, slash)).trim();
    const auto denominatorText = (slash < 0 ? juce::String() : text.substring (slash + 1)).trim();
    // On failure the outputs keep their old values. Success promises digits only, not a usable
    // range: "0/0" parses, so the caller must check both numbers.
    if (! isDigitsOnly (numeratorText) || ! isDigitsOnly (denominatorText))
        return false;

    numerator = leadingInteger (numeratorText);
    denominator = leadingInteger (denominatorText);
    return true;
}

void repairSegments (juce::ValueTree sequencer, RepairReport& report)
{
    auto segments = sequencer.getChildWithName (ids::segments);
    for (int i = 0; i < segments.getNumChildren(); ++i)
    {
        auto segment = segments.getChild (i);
        // Children of other types are skipped, not dropped, and they still count in the index used
        // for the path.
        if (! segment.hasType (ids::segment))
            continue;

        const auto s = indexed ("sequencer/segments/segment", i);
        clampIntProperty (segment, ids::lengthBars, 1, maxSegmentBars, s, report);
        requireNumber (segment, ids::swing, s, report);

        // Without a timeSignature property, 4/4 is assumed for the tick limit, but nothing is
        // written to the segment.
        int numerator = 4, denominator = 4;
        if (segment.hasProperty (ids::timeSignature))
        {
            juce::int32 n = 0, d = 0;
            if (parseTimeSignature (segment.getProperty (ids::timeSignature).toString(), n, d))
            {
                // The numerator is clamped, while an unsupported denominator falls back to 4:
                // "40/8" becomes "32/8" and "6/7" becomes "6/4".
                numerator = juce::jlimit (1, 32, n);
                denominator = isStoredDenominator (d) ? d : 4;
                // Compares numbers, not text, so a valid signature with blanks such as "3 / 4"
                // keeps its spelling.
                if (numerator != n || denominator != d)
                {
                    const auto stored = juce::String (numerator) + "/" + juce::String (denominator);
                    segment.setProperty (ids::timeSignature, stored, nullptr);
                    report.addFixed (s + "/timeSignature", stored + " (was " + juce::String (n) + "/" + juce::String (d) + ")");
                }
            }
            else
            {
                segment.setProperty (ids::timeSignature, "4/4", nullptr);
                report.addFixed (s + "/timeSignature", "unparseable -> 4/4");
            }
        }

        // Runs last because the tick limit needs the repaired time signature.
        repairEvents (segment.getChildWithName (ids::events), s, tickLimit (numerator, denominator), report);
    }
}
} // namespace tulo::project
