/*
 * Fills the registry with the machine's controls: for each pad a hit control and one control per
 * row of a parameter table, then the app-wide ones. Each descriptor carries lambdas that hold
 * copies of the store pointers and functions, so the struct passed in may go away, but the objects
 * behind it must live as long as the controls can be called. A write to a pad parameter is limited
 * to its row's range, stored through the row's writer and, in a nonzero SP-1200 mode, followed by
 * the pitch and decay coupling. The two conversions between controller values and semitones serve
 * the pitch row.
 */
#include "midi/MachineTargets.h"

#include "engine/interfaces/IPadTrigger.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    /** Nearest integer, halves away from zero; not a number gives 0. */
    int roundedOrZero (float v) noexcept
    {
        // The test for not-a-number comes first because jlimit would let it through. The limit
        // keeps the cast defined for huge or infinite input, as converting a float beyond the int
        // range is undefined.
        return std::isnan (v) ? 0 : static_cast<int> (std::round (juce::jlimit (-1.0e6f, 1.0e6f, v)));
    }

    // The store holds bypass flags while the controls read as "On", so reading inverts here and
    // the rows' writers invert back: 0.5 or more clears the bypass.
    float onWhenNotBypassed (bool bypassed) noexcept { return bypassed ? 0.0f : 1.0f; }

    using Snapshot = PadLiveSnapshot;

    // One pad parameter as data plus two plain function pointers, so a single loop can register
    // them all. The key is a reference, so the identifier must outlive the table. steps counts the
    // values, not the gaps between them: -16 to 16 makes 33, 0 to 31 makes 32, and 0 means
    // continuous.
    struct PadRow
    {
        const juce::Identifier& key;
        const char* name;
        const char* unit;
        float minValue, maxValue, defaultValue;
        int steps;
        float skew;
        float (*read) (const Snapshot&);
        void (*write) (PadParameters&, float);
    };

    // clang-format off
    const std::array<PadRow, 16>& padRows()
    {
        // Static because the registered lambdas keep pointers to these rows long after
        // registration has returned. Writers for whole-numbered parameters round first; the others
        // pass the value on as it is.
        static const std::array<PadRow, 16> rows { {
            { ids::pitch, "Pitch", "st", -16, 16, 0, 33, 1,
              [] (const Snapshot& s) { return s.pitch.get(); },
              [] (PadParameters& p, float v) { p.setPitch (static_cast<float> (roundedOrZero (v))); } },
            { ids::volume, "Level", "", 0, 1, 1, 0, 1,
              [] (const Snapshot& s) { return s.volume.get(); },
              [] (PadParameters& p, float v) { p.setVolume (v); } },
            { ids::pan, "Pan", "", -1, 1, 0, 0, 1,
              [] (const Snapshot& s) { return s.pan.get(); },
              [] (PadParameters& p, float v) { p.setPan (v); } },
            { ids::finePitchCents, "Fine Pitch", "c", -100, 100, 0, 0, 1,
              [] (const Snapshot& s) { return s.finePitchCents.get(); },
              [] (PadParameters& p, float v) { p.setFinePitchCents (v); } },
            { ids::attackTime, "Attack", "", 0, 31, 0, 32, 1,
              [] (const Snapshot& s) { return static_cast<float> (s.attackTime.get()); },
              [] (PadParameters& p, float v) { p.setAttackTime (roundedOrZero (v)); } },
            { ids::decayTime, "Decay", "", 0, 31, 0, 32, 1,
              [] (const Snapshot& s) { return static_cast<float> (s.decayTime.get()); },
              [] (PadParameters& p, float v) { p.setDecayTime (roundedOrZero (v)); } },
            { ids::sustainLevel, "Sustain", "", 0, 31, 0, 32, 1,
              [] (const Snapshot& s) { return static_cast<float> (s.sustainLevel.get()); },
              [] (PadParameters& p, float v) { p.setSustainLevel (roundedOrZero (v)); } },
            { ids::releaseTime, "Release", "", 0, 31, 0, 32, 1,
              [] (const Snapshot& s) { return static_cast<float> (s.releaseTime.get()); },
              [] (PadParameters& p, float v) { p.setReleaseTime (roundedOrZero (v)); } },
            { ids::filterCutoff, "Filter Cutoff", "Hz", 20, 26041, 26041, 0, 0.25f,
              [] (const Snapshot& s) { return s.filterCutoff.get(); },
              [] (PadParameters& p, float v) { p.setFilterCutoff (v); } },
            { ids::filterResonance, "Filter Resonance", "", 1, 20, 1, 20, 1,
              [] (const Snapshot& s) { return s.filterResonance.get(); },
              [] (PadParameters& p, float v) { p.setFilterResonance (static_cast<float> (roundedOrZero (v))); } },
            { ids::filterEnvAmount, "Filter Env Amount", "", 1, 100, 1, 100, 1,
              [] (const Snapshot& s) { return s.filterEnvAmount.get(); },
              [] (PadParameters& p, float v) { p.setFilterEnvAmount (static_cast<float> (roundedOrZero (v))); } },
            { ids::ssm2044Bypass, "SSM2044 On", "", 0, 1, 0, 2, 1,
              [] (const Snapshot& s) { return onWhenNotBypassed (s.ssm2044Bypass.get()); },
              [] (PadParameters& p, float v) { p.setSsm2044Bypass (! (v >= 0.5f)); } },
            { ids::chebyshevBypass, "Chebyshev On", "", 0, 1, 0, 2, 1,
              [] (const Snapshot& s) { return onWhenNotBypassed (s.chebyshevBypass.get()); },
              [] (PadParameters& p, float v) { p.setChebyshevBypass (! (v >= 0.5f)); } },
            { ids::multiFilterBypass, "Multi Filter On", "", 0, 1, 0, 2, 1,
              [] (const Snapshot& s) { return onWhenNotBypassed (s.multiFilterBypass.get()); },
              [] (PadParameters& p, float v) { p.setMultiFilterBypass (! (v >= 0.5f)); } },
            { ids::startPoint, "Start Point", "", 0, 1, 0, 0, 1,
              [] (const Snapshot& s) { return s.startPoint.get(); },
              [] (PadParameters& p, float v) { p.setStartPoint (v); } },
            { ids::endPoint, "End Point", "", 0, 1, 1, 0, 1,
              [] (const Snapshot& s) { return s.endPoint.get(); },
              [] (PadParameters& p, float v) { p.setEndPoint (v); } },
        } };
        return rows;
    }
    // clang-format on

    /** In SP-1200 mode a pad is either tuned or decayed: the control written last wins. */
    void couplePitchAndDecay (PadParameters& pad, const juce::Identifier& key)
    {
        // The key tells which of the two was just written, and the other one gives way: pitch 3
        // written over decay 12 sets the decay to 31, while decay 12 written over pitch 3 sets the
        // pitch to 0. Decay 31 counts as not decayed, and a pitch that rounds to 0 as not tuned.
        // Other keys change nothing.
        const auto& live = pad.getLiveSnapshot();
        const auto tuned = roundedOrZero (live.pitch.get()) != 0;
        const auto decayed = live.decayTime.get() != 31;
        if (key == ids::pitch)
        {
            if (tuned && decayed)
                pad.setDecayTime (31);
        }
        else if (key == ids::decayTime && decayed && tuned)
            pad.setPitch (0.0f);
    }

    void registerPad (ControlRegistry& registry, const MachineTargetStores& stores, int p)
    {
        auto* pads = stores.pads;
        const auto instance = controlIds::padId (p);
        // Labels count from 1, whereas the id and the store calls use the zero-based index.
        const auto label = "Pad " + juce::String (p + 1);

        // Without a trigger the pad still gets its parameter controls.
        if (auto* trigger = stores.padTrigger)
        {
            ControlDescriptor d;
            // The same instance id and key that ControlSurfaceBinder gives the pad slots, so
            // changing one without the other would leave those slots without a control.
            d.address = ControlAddress::makeNamed (instance, "pad");
            d.name = label;
            d.kind = ControlKind::momentary;
            d.setValue = [trigger, p] (float v)
            {
                // A positive value hits the pad at that level; zero, a negative value or not a
                // number releases it.
                if (v > 0.0f)
                    trigger->triggerPad (p, v);
                else
                    trigger->releasePad (p);
            };
            // A hit has no lasting value to report.
            d.getValue = []
            { return 0.0f; };
            // A pad that takes MIDI velocity plays at the incoming value, others at full.
            d.velocitySensitive = [pads, p]
            {
                // Asked at each call, so a changed pad setting takes effect without registering
                // again. A missing pad counts as not sensitive.
                const auto* pad = pads->getPadParametersByIndex (p);
                return pad != nullptr && pad->getLiveSnapshot().padMidiVelocityIn.get();
            };
            registry.registerControl (std::move (d));
        }

        for (const auto& row : padRows())
        {
            ControlDescriptor d;
            d.address = ControlAddress::makeNamed (instance, row.key.toString());
            d.name = label + " " + row.name;
            d.kind = ControlKind::continuous;
            d.unit = row.unit;
            d.minValue = row.minValue;
            d.maxValue = row.maxValue;
            d.defaultValue = row.defaultValue;
            d.steps = row.steps;
            d.skew = row.skew;
            // Points into the static table, so it stays valid after the loop.
            const auto* rowPtr = &row;
            d.getValue = [pads, p, rowPtr]
            {
                // The pad is looked up at each call instead of being captured, so a pad that is
                // absent reads as the row's default and ignores writes.
                const auto* pad = pads->getPadParametersByIndex (p);
                return pad != nullptr ? rowPtr->read (pad->getLiveSnapshot()) : rowPtr->defaultValue;
            };
            // A copy of its own for the lambda, which must not refer back to the caller's struct.
            auto mode = stores.sp1200Mode;
            d.setValue = [pads, p, rowPtr, mode] (float v)
            {
                auto* pad = pads->getPadParametersByIndex (p);
                if (pad == nullptr)
                    return;
                // The pad's setters store what they get: keep a stray write inside the row's range.
                const auto inRange = juce::jlimit (rowPtr->minValue, rowPtr->maxValue, std::isnan (v) ? 0.0f : v);
                rowPtr->write (*pad, inRange);
                // Runs after the write, since the value just stored decides whether the other one
                // has to give way. Without a mode function there is no coupling.
                if (mode && mode() != 0)
                    couplePitchAndDecay (*pad, rowPtr->key);
            };
            if (row.key == ids::pitch)
            {
                // Centred on 64 like a 7-bit controller, so that 64 is exactly in tune.
                d.fromNormalised = [] (float x)
                { return midiToBipolar16 (static_cast<int> (std::round (x * 127.0f))); };
                // The way back uses the same grid of 0 to 127: in tune gives 64 / 127, about
                // 0.504, and 16 semitones give 1. Each whole semitone survives the round trip.
                d.toNormalised = [] (float s)
                { return static_cast<float> (bipolar16ToMidi (s)) / 127.0f; };
            }
            registry.registerControl (std::move (d));
        }
    }

    ControlDescriptor appControl (const char* key, const char* name, ControlKind kind)
    {
        // The range stays at the descriptor's default of 0 to 1 unless the caller changes it, and
        // the callbacks are left for the caller to set.
        ControlDescriptor d;
        d.address = ControlAddress::makeNamed (controlIds::appId(), key);
        d.name = name;
        d.kind = kind;
        return d;
    }
} // namespace

float midiToBipolar16 (int m) noexcept
{
    const auto x = static_cast<float> (juce::jlimit (0, 127, m));
    // There are 64 steps below the centre and 63 above, so each half has its own divisor and both
    // ends are reached exactly: 0 gives -16, 32 gives -8, 64 gives 0, 96 gives 8.13 and so 8, 127
    // gives 16.
    const auto semitones = x <= 64.0f ? -16.0f * (1.0f - x / 64.0f) : 16.0f * (x - 64.0f) / 63.0f;
    return std::round (semitones);
}

int bipolar16ToMidi (float semitones) noexcept
{
    // Not a number is taken as in tune and so gives 64.
    const auto s = std::isnan (semitones) ? 0.0f : juce::jlimit (-16.0f, 16.0f, semitones);
    // The inverse, again in halves: -8 gives 8 * 4 = 32, and 5 gives 19.69, rounded to 20, plus 64
    // = 84, which converts back to 5.
    const auto m = s <= 0.0f ? static_cast<int> (std::round ((s + 16.0f) * 4.0f))
                             : static_cast<int> (std::round (s * 63.0f / 16.0f)) + 64;
    return juce::jlimit (0, 127, m);
}

void registerMachineTargets (ControlRegistry& registry, const MachineTargetStores& stores)
{
    // Null stores and empty functions leave out their controls. Running this again on the same
    // registry replaces the descriptors at the same addresses.
    if (stores.pads != nullptr)
        for (int p = 0; p < numPads; ++p)
            registerPad (registry, stores, p);

    // Both directions are required, so a toggle that could not report its state is not registered.
    if (stores.setRunning && stores.isRunning)
    {
        auto d = appControl ("runStop", "Run/Stop", ControlKind::toggle);
        // The function is copied into the lambda. A value of exactly 0.5 means off here, whereas
        // the pads' filter switches take it as on.
        d.setValue = [set = stores.setRunning] (float v)
        { set (v > 0.5f); };
        d.getValue = [get = stores.isRunning]
        { return get() ? 1.0f : 0.0f; };
        registry.registerControl (std::move (d));
    }

    if (stores.setRecordArmed && stores.isRecordArmed)
    {
        auto d = appControl ("recArm", "Record Arm", ControlKind::toggle);
        d.setValue = [set = stores.setRecordArmed] (float v)
        { set (v > 0.5f); };
        d.getValue = [get = stores.isRecordArmed]
        { return get() ? 1.0f : 0.0f; };
        registry.registerControl (std::move (d));
    }

    if (stores.tapTempo)
    {
        auto d = appControl ("tapTempo", "Tap Tempo", ControlKind::trigger);
        d.setValue = [tap = stores.tapTempo] (float v)
        {
            // The zero sent on a release must not count as a second tap.
            if (v > 0.0f)
                tap();
        };
        d.getValue = []
        { return 0.0f; };
        registry.registerControl (std::move (d));
    }

    if (stores.getSwing && stores.setSwing)
    {
        auto d = appControl ("swing", "Swing", ControlKind::continuous);
        // With the default minimum of 0 this makes the six values 0 to 5; an incoming 2.6 is
        // rounded to 3.
        d.maxValue = 5.0f;
        d.steps = 6;
        d.setValue = [set = stores.setSwing] (float v)
        { set (roundedOrZero (v)); };
        d.getValue = [get = stores.getSwing]
        { return static_cast<float> (get()); };
        registry.registerControl (std::move (d));
    }
}
} // namespace tulo
