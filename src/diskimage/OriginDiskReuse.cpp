/*
 * Decides which parts of a project still match what its origin disk imports to, so that an export
 * can keep the disk's own records. The tree comparisons go property by property and read a missing
 * property as its default, so a tree that spells out a default equals one that omits it.
 * segmentTuningsHold tests a segment against a tuning table instead, and sameSequenceRegion
 * compares decoded sequence data. matchOriginMixes builds on sameMix to lay the project's mixes
 * over the eight stored 32-byte records, and is the one function here that produces output bytes.
 */
#include "diskimage/OriginDiskReuse.h"

#include "state/Identifiers.h"

#include <algorithm>
#include <cmath>

namespace tulo::sp1200
{
namespace
{
    constexpr double tolerance = 0.000001;

    int intOr (const juce::ValueTree& node, const juce::Identifier& id, int fallback)
    {
        return static_cast<int> (node.getProperty (id, fallback));
    }

    float floatOr (const juce::ValueTree& node, const juce::Identifier& id, float fallback)
    {
        const auto* value = node.getPropertyPointer (id);
        return value != nullptr ? static_cast<float> (static_cast<double> (*value)) : fallback;
    }

    // A NaN on either side fails the comparison and counts as different.
    bool nearlyEqual (float a, float b) { return std::abs (a - b) < tolerance; }

    bool nearlyEqualAt (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& id, float fallback)
    {
        return nearlyEqual (floatOr (a, id, fallback), floatOr (b, id, fallback));
    }

    bool equalAt (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& id, int fallback)
    {
        return intOr (a, id, fallback) == intOr (b, id, fallback);
    }

    // A missing property reads as empty text, so it equals a stored empty string.
    bool textAt (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& id)
    {
        return a.getProperty (id).toString() == b.getProperty (id).toString();
    }

    std::vector<juce::ValueTree> childrenOfType (const juce::ValueTree& node, const juce::Identifier& type)
    {
        std::vector<juce::ValueTree> children;
        for (const auto& child : node)
            if (child.hasType (type))
                children.push_back (child);
        return children;
    }

    // A param left over in an event without hasParam makes no difference.
    bool sameEvents (const SequenceEvent& a, const SequenceEvent& b)
    {
        return a.click == b.click && a.slot == b.slot && a.flag == b.flag && a.hasParam == b.hasParam
               && (! a.hasParam || a.param == b.param);
    }
} // namespace

bool samePad (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return textAt (a, b, ids::padName) && nearlyEqualAt (a, b, ids::pitch, 0.0f) && equalAt (a, b, ids::decayTime, 31)
           && nearlyEqualAt (a, b, ids::volume, 1.0f) && equalAt (a, b, ids::channelAssignment, 1)
           && equalAt (a, b, ids::mixGroup, -1) && nearlyEqualAt (a, b, ids::startPoint, 0.0f)
           && nearlyEqualAt (a, b, ids::endPoint, 1.0f) && nearlyEqualAt (a, b, ids::loopPoint, 0.0f)
           && nearlyEqualAt (a, b, ids::finePitchCents, 0.0f);
}

// Not symmetric: a project event without a captured pitch agrees with anything, while one that has
// it needs an imported pitch within the tolerance. The project's event must come first.
bool sameCapturedBasePitch (const juce::ValueTree& e, const juce::ValueTree& f)
{
    const auto mine = readCapturedBasePitch (e);
    if (! mine.has_value())
        return true;
    const auto theirs = readCapturedBasePitch (f);
    return theirs.has_value() && nearlyEqual (*mine, *theirs);
}

bool sameEvent (const juce::ValueTree& e, const juce::ValueTree& f)
{
    return equalAt (e, f, ids::eventPad, -1) && equalAt (e, f, ids::tick, -1) && nearlyEqualAt (e, f, ids::velocity, 1.0f)
           && nearlyEqualAt (e, f, ids::pitchOffset, 0.0f) && sameCapturedBasePitch (e, f);
}

bool sameSegment (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (! (equalAt (a, b, ids::lengthBars, 1) && textAt (a, b, ids::timeSignature) && nearlyEqualAt (a, b, ids::swing, 50.0f)
           && equalAt (a, b, ids::quantize, 0)))
        return false;
    // Events compare by position: a reordered list is converted afresh.
    const auto mine = a.getChildWithName (ids::events);
    const auto theirs = b.getChildWithName (ids::events);
    // An absent events child is an invalid tree with no children, so it equals an empty list.
    if (mine.getNumChildren() != theirs.getNumChildren())
        return false;
    for (int k = 0; k < mine.getNumChildren(); ++k)
        if (! sameEvent (mine.getChild (k), theirs.getChild (k)))
            return false;
    return true;
}

// Works out the pitch each event would play at and compares it with the slot's export tuning; the
// first difference ends the search. Events that resolve to no slot and slots in decay mode put no
// demand on the tuning.
bool segmentTuningsHold (const juce::ValueTree& segment, const KitTuningTable& table)
{
    for (const auto& event : segment.getChildWithName (ids::events))
    {
        const auto slot = resolveEventSlot (event, table);
        if (! slot.has_value())
            continue;
        const auto s = static_cast<size_t> (*slot);
        if (table.decayMode[s])
            continue;
        const auto captured = readCapturedBasePitch (event);
        // A captured pitch wins over the slot's base: 3.6 rounds to 4, which holds only if
        // exportBase is 4. Without one, the slot's base is limited to -16..15, so 20 counts as 15.
        const auto pitch = captured.has_value() ? static_cast<int> (std::round (std::clamp (*captured, -64.0f, 64.0f)))
                                                : std::clamp (table.baseTuning[s], -16, 15);
        if (pitch != table.exportBase[s])
            return false;
    }
    return true;
}

bool sameSong (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const auto mine = a.getChildWithName (ids::steps);
    const auto theirs = b.getChildWithName (ids::steps);
    if (mine.getNumChildren() != theirs.getNumChildren())
        return false;
    for (int k = 0; k < mine.getNumChildren(); ++k)
    {
        const auto x = mine.getChild (k), y = theirs.getChild (k);
        // The bpm test is written as a negated <= so that a NaN counts as a difference.
        if (! equalAt (x, y, ids::segmentRef, -1) || ! equalAt (x, y, ids::repeatCount, 1)
            || ! (std::abs (static_cast<double> (x.getProperty (ids::bpmOverride, 0.0)) - static_cast<double> (y.getProperty (ids::bpmOverride, 0.0))) <= tolerance))
            return false;
    }
    return true;
}

bool sameMix (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const auto mine = childrenOfType (a, ids::padMix);
    const auto theirs = childrenOfType (b, ids::padMix);
    if (mine.size() != theirs.size())
        return false;
    for (size_t k = 0; k < mine.size(); ++k)
        if (! equalAt (mine[k], theirs[k], ids::index, -1) || ! nearlyEqualAt (mine[k], theirs[k], ids::volume, 1.0f)
            || ! equalAt (mine[k], theirs[k], ids::mixGroup, -1))
            return false;
    return true;
}

// Compares segments and songs position by position, addresses included, so equal events stored at
// another pointer count as different.
bool sameSequenceRegion (const SequenceData& x, const SequenceData& y)
{
    if (x.segmentsHighWater != y.segmentsHighWater || x.songsLowWater != y.songsLowWater
        || x.segments.size() != y.segments.size() || x.songs.size() != y.songs.size() || x.storedMixes != y.storedMixes)
        return false;
    for (size_t k = 0; k < x.segments.size(); ++k)
    {
        const auto &a = x.segments[k], &b = y.segments[k];
        if (a.index != b.index || a.pointer != b.pointer || a.quantizeCode != b.quantizeCode || a.swingCode != b.swingCode
            || a.beatsPerMeasure != b.beatsPerMeasure || a.totalClicks != b.totalClicks
            || ! std::equal (a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), sameEvents))
            return false;
    }
    for (size_t k = 0; k < x.songs.size(); ++k)
    {
        const auto &a = x.songs[k], &b = y.songs[k];
        if (a.index != b.index || a.pointer != b.pointer || a.header != b.header || a.tokens != b.tokens)
            return false;
    }
    return true;
}

bool isZeroMix (const std::uint8_t* record)
{
    return std::all_of (record, record + 32, [] (auto b)
                        { return b == 0; });
}

bool isFilledMix (const std::uint8_t* record)
{
    // Bits 0x78 must all be set, so 32 bytes of 0x78 or of 0xFF pass and a zero record never does.
    return (record[0] & 0x78) == 0x78 && std::all_of (record, record + 32, [first = record[0]] (auto b)
                                                      { return b == first; });
}

// Works in a copy of the origin's records, in three passes: pair unchanged mixes with their
// records, place the others, then clear the live records that nothing took. With more than eight
// mixes some are dropped, and report gets their count.
std::array<std::uint8_t, 256> matchOriginMixes (const juce::ValueTree& projectMixes, const juce::ValueTree& importedMixes,
                                                const std::array<std::uint8_t, 256>& originMixes, juce::StringArray& report)
{
    auto out = originMixes;
    const auto recordAt = [&out] (int r)
    { return out.data() + 32 * r; };

    // live[j] pairs with the j-th imported mix below, so the ascending record order matters.
    std::vector<int> live;
    for (int r = 0; r < 8; ++r)
        if (! isZeroMix (originMixes.data() + 32 * r) && ! isFilledMix (originMixes.data() + 32 * r))
            live.push_back (r);

    const auto mine = childrenOfType (projectMixes, ids::mix);
    const auto theirs = childrenOfType (importedMixes, ids::mix);
    // The imported project may hold fewer mixes than the disk has live records (the import
    // passes over a mix of a disk without sounds): j stays within both.
    const auto candidates = std::min (live.size(), theirs.size());
    std::vector<bool> matched (live.size(), false);
    std::vector<int> taken;
    std::vector<juce::ValueTree> unmatched;
    for (const auto& a : mine)
    {
        // The first match wins and a record is matched once: of two identical project mixes, the
        // second needs another equal record or joins unmatched. With live = {0, 2} and a mix equal
        // only to theirs[1], j stops at 1 and record 2 is kept.
        size_t j = 0;
        while (j < candidates && (matched[j] || ! sameMix (a, theirs[j])))
            ++j;
        if (j < candidates)
        {
            matched[j] = true;
            taken.push_back (live[j]);
        }
        else
        {
            unmatched.push_back (a);
        }
    }

    std::vector<int> free;
    for (size_t j = 0; j < live.size(); ++j)
        if (! matched[j])
            free.push_back (live[j]);

    const auto isTaken = [&taken] (int r)
    { return std::find (taken.begin(), taken.end(), r) != taken.end(); };
    size_t nextFree = 0;
    int dropped = 0, defaults = 0;
    for (const auto& a : unmatched)
    {
        // Records are tried in order: a live one that no project mix matched, then an all-zero
        // one, then what is left, which by then can only be filled records. A record of -1 after
        // that means all eight are taken.
        int record = -1;
        if (nextFree < free.size())
            record = free[nextFree++];
        for (int r = 0; record < 0 && r < 8; ++r)
            if (! isTaken (r) && isZeroMix (recordAt (r)))
                record = r;
        for (int r = 0; record < 0 && r < 8; ++r)
            if (! isTaken (r))
                record = r;
        if (record < 0)
        {
            ++dropped;
            continue;
        }
        taken.push_back (record);
        const auto mix = encodeMix (a);
        std::copy (mix.bytes.begin(), mix.bytes.end(), recordAt (record));
        defaults += mix.defaultedSlots;
    }

    // Runs last, so a live record that was given a new mix is in taken and keeps it; the rest lose
    // their deleted mix. Filled records that were not needed stay as they were.
    for (const auto r : live)
        if (! isTaken (r))
            std::fill (recordAt (r), recordAt (r) + 32, std::uint8_t { 0 });

    if (dropped > 0)
        report.add ("Mixes dropped: " + juce::String (dropped));
    if (defaults > 0)
        report.add ("Mix pad dflt: " + juce::String (defaults));
    return out;
}
} // namespace tulo::sp1200
