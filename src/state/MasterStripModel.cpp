/*
 * Reads and writes the master strip across two stores: the `master` node for kinds 0 to 5, and for
 * kind 6 the engine's fader, or `heldFader` while no engine is attached. The constructor binds the
 * node and fills in missing zeros. `master` is a handle that does not follow a replaced child, so
 * the node has to be attached again after a load.
 */
#include "state/MasterStripModel.h"

#include "state/Identifiers.h"
#include "state/MasterFaderTarget.h"
#include "state/StateTree.h"

#include <utility>

namespace tulo
{
namespace
{
    constexpr int faderKind = static_cast<int> (StripField::fader);
} // namespace

MasterStripModel::MasterStripModel (juce::ValueTree& root)
    : projectState (root)
{
    attachMasterNode();
    ensureStripDefaults();
}

void MasterStripModel::attachMasterNode()
{
    master = state::getOrCreateChild (projectState, ids::master);
}

void MasterStripModel::ensureStripDefaults()
{
    if (! master.isValid())
        return;

    for (int kind = 0; kind < faderKind; ++kind)
        state::setIfAbsent (master, stripParamId (kind), 0.0);
}

void MasterStripModel::attachEngine (MasterFaderTarget* newEngine)
{
    // Detaching saves the engine's gain, so reads go on giving it and the next engine receives it.
    // Swapping one engine directly for another saves nothing.
    if (engine != nullptr && newEngine == nullptr)
        heldFader = engine->getMasterFaderGain();

    engine = newEngine;

    // The exchange empties `heldFader` as it is handed over, so a later attach cannot push an old
    // value again.
    if (engine != nullptr && heldFader.has_value())
        engine->setMasterFaderGain (*std::exchange (heldFader, std::nullopt));
}

float MasterStripModel::getStripValue (int kind) const
{
    if (kind == faderKind)
    {
        if (engine != nullptr)
            return engine->getMasterFaderGain();

        return heldFader.value_or (defaultStripValue (faderKind));
    }

    const auto fallback = static_cast<double> (defaultStripValue (kind));
    return static_cast<float> (static_cast<double> (master.getProperty (stripParamId (kind), fallback)));
}

void MasterStripModel::setStripValue (int kind, float value)
{
    const auto clamped = clampStripParam (kind, value);

    if (kind == faderKind)
    {
        if (engine != nullptr)
            engine->setMasterFaderGain (clamped);
        else
            heldFader = clamped;
        return;
    }

    if (! master.isValid())
        return;

    // The test follows the clamp, so a NaN, by then 0, also removes the property; `getStripValue`
    // reads a missing property as the same 0.
    if (clamped == defaultStripValue (kind))
        state::removeIfPresent (master, stripParamId (kind));
    else
        master.setProperty (stripParamId (kind), static_cast<double> (clamped), nullptr);
}

ChannelStripSettings MasterStripModel::captureStrip() const
{
    ChannelStripSettings strip;
    for (int kind = 0; kind < numStripParamKinds; ++kind)
        strip.values[static_cast<size_t> (kind)] = getStripValue (kind);
    return strip;
}

bool MasterStripModel::hasNonZeroFields() const
{
    if (! master.isValid())
        return false;

    for (int kind = 0; kind < faderKind; ++kind)
        if (getStripValue (kind) != 0.0f) // a NaN counts as different
            return true;

    return false;
}

bool MasterStripModel::isNeutral() const
{
    return captureStrip().isNeutral();
}
} // namespace tulo
