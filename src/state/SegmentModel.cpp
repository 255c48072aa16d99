/*
 * Gives typed access to a segment node and its list of events. The constructor fills in missing
 * settings and fetches the event child once, and the event methods then work on that kept handle.
 * Events travel through readEvent and writeEvent as value copies, so changing a returned event
 * alters the tree only once it is handed back through updateEventById. The swing index at the end
 * is a free function that needs no segment.
 */
#include "state/SegmentModel.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

#include <array>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    constexpr double straightSwing = 50.0;
} // namespace

// A ValueTree is a handle to shared data, so the defaults land in the caller's node, not in a
// copy.
SegmentModel::SegmentModel (juce::ValueTree segmentNode)
    : segmentTree (std::move (segmentNode))
{
    state::setIfAbsent (segmentTree, ids::lengthBars, 2);
    state::setIfAbsent (segmentTree, ids::timeSignature, "4/4");
    state::setIfAbsent (segmentTree, ids::swing, straightSwing);
    state::setIfAbsent (segmentTree, ids::quantize, 5);

    eventsTree = state::getOrCreateChild (segmentTree, ids::events);
}

juce::String SegmentModel::getTimeSignature() const
{
    return segmentTree.getProperty (ids::timeSignature, "4/4").toString();
}

int SegmentModel::getLengthBars() const { return static_cast<int> (segmentTree.getProperty (ids::lengthBars, 2)); }
int SegmentModel::getQuantize() const { return static_cast<int> (segmentTree.getProperty (ids::quantize, 5)); }

void SegmentModel::setLengthBars (int bars) { segmentTree.setProperty (ids::lengthBars, bars, nullptr); }
void SegmentModel::setQuantize (int code) { segmentTree.setProperty (ids::quantize, juce::jlimit (0, 9, code), nullptr); }
void SegmentModel::setTimeSignature (const juce::String& text) { segmentTree.setProperty (ids::timeSignature, text, nullptr); }

double SegmentModel::getSwing() const
{
    return static_cast<double> (segmentTree.getProperty (ids::swing, straightSwing));
}

void SegmentModel::setSwing (double percent)
{
    // A NaN would otherwise reach the playback compiler's tick arithmetic.
    const auto value = std::isnan (percent) ? straightSwing : juce::jlimit (0.0, 100.0, percent);
    segmentTree.setProperty (ids::swing, value, nullptr);
}

int SegmentModel::ticksPerBar (int ppq) const
{
    if (ppq <= 0)
        return 0;

    const auto text = getTimeSignature();
    const auto slash = text.indexOfChar ('/');

    juce::int64 numerator = 0;
    juce::int64 denominator = 4;

    // Needs text before the slash: "/8" takes the other branch, reads as 0 and ends up as 4/4. A
    // bare "3" becomes 3/4.
    if (slash > 0)
    {
        numerator = text.substring (0, slash).getIntValue();
        denominator = text.substring (slash + 1).getIntValue();
    }
    else
    {
        numerator = text.getIntValue();
    }

    if (numerator <= 0)
        numerator = 4;
    if (denominator <= 0)
        denominator = 4;

    // Divides first, in whole numbers, then multiplies: 6/8 at 96 ppq gives 384 / 8 = 48, times 6
    // = 288. Working in 64 bits lets a large result be capped at the int maximum instead of
    // overflowing.
    const auto ticks = (static_cast<juce::int64> (ppq) * 4 / denominator) * numerator;
    return static_cast<int> (juce::jmin (ticks, static_cast<juce::int64> (std::numeric_limits<int>::max())));
}

//==============================================================================
SequencerEvent SegmentModel::readEvent (const juce::ValueTree& node)
{
    // Supplies the fallbacks for pad, tick, gate length and id; a missing velocity reads as 1 and
    // a missing pitch offset as 0.
    SequencerEvent event;
    event.eventPad = static_cast<int> (node.getProperty (ids::eventPad, event.eventPad));
    event.tick = static_cast<int> (node.getProperty (ids::tick, event.tick));
    event.velocity = static_cast<float> (static_cast<double> (node.getProperty (ids::velocity, 1.0)));
    event.gateLength = static_cast<int> (node.getProperty (ids::gateLength, event.gateLength));
    event.pitchOffset = static_cast<float> (static_cast<double> (node.getProperty (ids::pitchOffset, 0.0)));
    event.startOverride = state::readOptional<float> (node, ids::startOverride);
    event.endOverride = state::readOptional<float> (node, ids::endOverride);
    event.capturedBasePitch = state::readOptional<float> (node, ids::capturedBasePitch);
    event.eventId = static_cast<int> (node.getProperty (ids::eventId, event.eventId));
    return event;
}

void SegmentModel::writeEvent (juce::ValueTree& node, const SequencerEvent& event)
{
    node.setProperty (ids::eventPad, event.eventPad, nullptr);
    node.setProperty (ids::tick, event.tick, nullptr);
    node.setProperty (ids::velocity, static_cast<double> (event.velocity), nullptr);
    node.setProperty (ids::gateLength, event.gateLength, nullptr);
    node.setProperty (ids::pitchOffset, static_cast<double> (event.pitchOffset), nullptr);
    node.setProperty (ids::eventId, event.eventId, nullptr);
    state::writeOptional (node, ids::startOverride, event.startOverride);
    state::writeOptional (node, ids::endOverride, event.endOverride);
    state::writeOptional (node, ids::capturedBasePitch, event.capturedBasePitch);
}

// Returns the first match in list order, so with duplicate ids the later events can't be reached
// by id. A node without an id counts as -1.
juce::ValueTree SegmentModel::findEventById (int id) const
{
    for (const auto& child : eventsTree)
        if (static_cast<int> (child.getProperty (ids::eventId, -1)) == id)
            return child;

    return {};
}

SequencerEvent SegmentModel::getEvent (int position) const
{
    if (! juce::isPositiveAndBelow (position, eventsTree.getNumChildren()))
        return {};

    return readEvent (eventsTree.getChild (position));
}

std::optional<SequencerEvent> SegmentModel::getEventById (int id) const
{
    const auto node = findEventById (id);
    if (! node.isValid())
        return std::nullopt;

    return readEvent (node);
}

bool SegmentModel::updateEventById (int id, const SequencerEvent& event)
{
    auto node = findEventById (id);
    if (! node.isValid())
        return false;

    // The id argument wins over the one inside the event: updating id 7 with an event that carries
    // 3 leaves the stored id at 7.
    auto copy = event;
    copy.eventId = id;
    writeEvent (node, copy);
    return true;
}

bool SegmentModel::removeEventById (int id)
{
    const auto node = findEventById (id);
    if (! node.isValid())
        return false;

    eventsTree.removeChild (node, nullptr);
    return true;
}

void SegmentModel::addEvent (const SequencerEvent& event)
{
    if (! eventsTree.isValid())
        return;

    // Filled before it joins the list, so listeners on the segment see the event arrive complete.
    // The id is stored as given, with no check for duplicates.
    juce::ValueTree node (ids::event);
    writeEvent (node, event);
    eventsTree.appendChild (node, nullptr);
}

void SegmentModel::clearEvents()
{
    if (eventsTree.isValid())
        eventsTree.removeAllChildren (nullptr);
}

//==============================================================================
int swingIndexFromPercent (double percent)
{
    // Index 0 means straight at 50, so these settings map to 1 to 5.
    static constexpr std::array<double, 5> settings { 54.0, 58.0, 63.0, 67.0, 71.0 };

    int best = 0;
    auto bestDistance = juce::jmin (std::abs (straightSwing - percent), 1.0e9);

    for (std::size_t i = 0; i < settings.size(); ++i)
    {
        const auto distance = std::abs (settings[i] - percent);
        // The strict comparison keeps the lower index on a tie: 56 lies 2 from both 54 and 58 and
        // gives 1. For 60 the nearest is 58, giving 2. NaN fails each comparison and yields 0.
        if (distance < bestDistance)
        {
            best = static_cast<int> (i) + 1;
            bestDistance = distance;
        }
    }

    return best;
}
} // namespace tulo
