#pragma once

#include "state/Identifiers.h"
#include "state/PadParameterRules.h"
#include "state/PadParameterSnapshot.h"
#include "state/PadParameters.h"

#include <juce_data_structures/juce_data_structures.h>

#include <tuple>
#include <type_traits>

/* The one list of the pad values that the live snapshot mirrors. PadParameters refreshes
   the snapshot from it, and the pad copy takes the values it carries from it, so a value
   added here reaches all of them. Private to the pad state units. */
namespace tulo
{
/** One mirrored pad property: its identifier, its snapshot field, how the stored value is
    read into the field, and what a missing property reads as. A value that a pad copy
    carries also names its record member and the setter the copy is applied through. */
template <typename T>
struct PadLiveField
{
    juce::Identifier property;
    LiveValue<T> PadLiveSnapshot::*field;
    T (*read)
    (const juce::var& stored);
    T absent;
    T PadParameterSnapshot::*copy = nullptr;
    void (PadParameters::*apply) (T) = nullptr;

    /** The field's value from the node, the absent value when the node lacks it. */
    T readFrom (const juce::ValueTree& node) const
    {
        if constexpr (std::is_same_v<T, float>)
            return read (node.getProperty (property, static_cast<double> (absent)));
        else
            return read (node.getProperty (property, absent));
    }
};

namespace liveread
{
    inline float single (const juce::var& v) { return static_cast<float> (static_cast<double> (v)); }
    inline int integer (const juce::var& v) { return static_cast<int> (v); }
    inline bool boolean (const juce::var& v) { return static_cast<bool> (v); }
    inline float finePitchCents (const juce::var& v) { return clampFinite (single (v), -100.0f, 100.0f, 0.0f); }
    inline float chebyshevBrightness (const juce::var& v) { return clampChebyshevBrightness (single (v)); }
    inline int multiFilterMode (const juce::var& v) { return clampMultiFilterMode (integer (v)); }
    inline float multiFilterCutoff (const juce::var& v) { return clampMultiFilterCutoff (single (v)); }
    inline float multiFilterResonance (const juce::var& v) { return clampMultiFilterResonance (single (v)); }
    inline int audioMode (const juce::var& v) { return parseAudioMode (v.toString()); }
    inline int triggerMode (const juce::var& v) { return parseTriggerMode (v.toString()); }
    inline int pitchMode (const juce::var& v) { return parsePitchMode (v.toString()); }
    inline int midiNote (const juce::var& v) { return readMidiNote (integer (v)); }
} // namespace liveread

namespace
{
    // In refresh order. The sample id text and the routing word are not single mirrored
    // words; PadParameters publishes them itself.
    const auto& padLiveFields()
    {
        using S = PadLiveSnapshot;
        using R = PadParameterSnapshot;
        using P = PadParameters;
        using F = PadLiveField<float>;
        using I = PadLiveField<int>;
        using B = PadLiveField<bool>;
        namespace r = liveread;

        static const auto table = std::make_tuple (
            B { ids::loading, &S::loading, r::boolean, false },
            F { ids::volume, &S::volume, r::single, 0.0f, &R::volume, &P::setVolume },
            F { ids::pan, &S::pan, r::single, 0.0f, &R::pan, &P::setPan },
            F { ids::pitch, &S::pitch, r::single, 0.0f, &R::pitch, &P::setPitch },
            F { ids::turntableCleanPitch, &S::turntableCleanPitch, r::single, 0.0f, &R::turntableCleanPitch, &P::setTurntableCleanPitch },
            F { ids::finePitchCents, &S::finePitchCents, r::finePitchCents, 0.0f, &R::finePitchCents, &P::setFinePitchCents },
            F { ids::filterCutoff, &S::filterCutoff, r::single, 0.0f },
            F { ids::filterResonance, &S::filterResonance, r::single, 0.0f },
            F { ids::filterEnvAmount, &S::filterEnvAmount, r::single, 0.0f },
            B { ids::ssm2044Bypass, &S::ssm2044Bypass, r::boolean, false },
            I { ids::chebyshevPreset, &S::chebyshevPreset, r::integer, 0 },
            B { ids::chebyshevBypass, &S::chebyshevBypass, r::boolean, false },
            F { ids::chebyshevBrightness, &S::chebyshevBrightness, r::chebyshevBrightness, 0.0f },
            B { ids::multiFilterBypass, &S::multiFilterBypass, r::boolean, true },
            I { ids::multiFilterMode, &S::multiFilterMode, r::multiFilterMode, 0 },
            F { ids::multiFilterCutoff, &S::multiFilterCutoff, r::multiFilterCutoff, 1000.0f },
            F { ids::multiFilterResonance, &S::multiFilterResonance, r::multiFilterResonance, 0.707f },
            I { ids::attackTime, &S::attackTime, r::integer, 0, &R::attackTime, &P::setAttackTime },
            I { ids::decayTime, &S::decayTime, r::integer, 0, &R::decayTime, &P::setDecayTime },
            I { ids::sustainLevel, &S::sustainLevel, r::integer, 0, &R::sustainLevel, &P::setSustainLevel },
            I { ids::releaseTime, &S::releaseTime, r::integer, 0, &R::releaseTime, &P::setReleaseTime },
            F { ids::startPoint, &S::startPoint, r::single, 0.0f, &R::startPoint, &P::setStartPoint },
            F { ids::endPoint, &S::endPoint, r::single, 0.0f, &R::endPoint, &P::setEndPoint },
            F { ids::loopPoint, &S::loopPoint, r::single, 0.0f, &R::loopPoint, &P::setLoopPoint },
            I { ids::coarseStartFader, &S::coarseStartFader, r::integer, 0, &R::coarseStartFader, &P::setCoarseStartFader },
            I { ids::fineStartFader, &S::fineStartFader, r::integer, 0, &R::fineStartFader, &P::setFineStartFader },
            I { ids::coarseEndFader, &S::coarseEndFader, r::integer, 0, &R::coarseEndFader, &P::setCoarseEndFader },
            I { ids::fineEndFader, &S::fineEndFader, r::integer, 0, &R::fineEndFader, &P::setFineEndFader },
            I { ids::loopFader, &S::loopFader, r::integer, 0, &R::loopFader, &P::setLoopFader },
            I { ids::fineLoopFader, &S::fineLoopFader, r::integer, 0, &R::fineLoopFader, &P::setFineLoopFader },
            // The pad copy applies these two together, under its own mix-group rule.
            I { ids::channelAssignment, &S::channelAssignment, r::integer, 0, &R::channelAssignment },
            I { ids::mixGroup, &S::mixGroup, r::integer, 0, &R::mixGroup },
            I { ids::audioMode, &S::audioMode, r::audioMode, 0, &R::audioMode, &P::setAudioMode },
            I { ids::triggerMode, &S::triggerMode, r::triggerMode, 0, &R::triggerMode, &P::setTriggerMode },
            I { ids::pitchMode, &S::pitchMode, r::pitchMode, 0, &R::pitchMode, &P::setPitchMode },
            F { ids::stripEqHi, &S::stripEqHi, r::single, 0.0f },
            F { ids::stripEqHiMid, &S::stripEqHiMid, r::single, 0.0f },
            F { ids::stripEqLoMid, &S::stripEqLoMid, r::single, 0.0f },
            F { ids::stripEqLow, &S::stripEqLow, r::single, 0.0f },
            F { ids::stripComp, &S::stripComp, r::single, 0.0f },
            F { ids::stripFader, &S::stripFader, r::single, 1.0f },
            I { ids::padMidiNote, &S::padMidiNote, r::midiNote, -1 },
            I { ids::padMidiChannel, &S::padMidiChannel, r::integer, 1 },
            I { ids::padMidiVelocityFixed, &S::padMidiVelocityFixed, r::integer, -1 },
            B { ids::padMidiVelocityIn, &S::padMidiVelocityIn, r::boolean, false });

        return table;
    }

    /** Calls `visit` with every row of the table, in order. */
    template <typename Visit>
    void forEachPadLiveField (Visit&& visit)
    {
        std::apply ([&visit] (const auto&... row)
                    { (visit (row), ...); },
                    padLiveFields());
    }
} // namespace
} // namespace tulo
