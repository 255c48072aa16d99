/*
 * Gives typed access to one pad's node and mirrors its values in a live snapshot that can be read
 * without touching the tree. A setter limits its value where a rule exists and writes the node;
 * the resulting property change calls refreshField, which updates the matching live field.
 * Construction fills in missing defaults, reads everything once and only then starts listening.
 * After detachFromTree the setters and refreshes do nothing, so the snapshot keeps its last
 * values.
 */
#include "state/PadParameters.h"

#include "state/Identifiers.h"
#include "state/PadLiveFields.h"
#include "state/PadParameterRules.h"
#include "state/SamplePointDecode.h"
#include "state/StateTree.h"

namespace tulo
{
namespace
{
    // Single-precision defaults are stored widened, exactly as a setter would store them.
    constexpr double widened (float value) noexcept { return static_cast<double> (value); }

    bool isMultiFilterProperty (const juce::Identifier& property)
    {
        return property == ids::multiFilterBypass || property == ids::multiFilterMode
               || property == ids::multiFilterCutoff || property == ids::multiFilterResonance;
    }

    // Clamped setters keep a NaN out of the tree: it would otherwise reach the voices.
    float clampRange (float value, float low, float high) noexcept
    {
        // A NaN becomes 0, moved into the range if 0 lies outside it. Infinities need no special
        // case, since jlimit takes them to the nearer end.
        if (std::isnan (value))
            return juce::jlimit (low, high, 0.0f);

        return juce::jlimit (low, high, value);
    }
} // namespace

PadParameters::PadParameters (juce::ValueTree&& padNode, int padIndex, int defaultChannelNumber)
    : padTree (std::move (padNode)),
      index (padIndex),
      defaultChannel (defaultChannelNumber)
{
    live.channelAssignment.set (defaultChannel);
    live.mixGroup.set (defaultChannel);

    // The defaults are written before the listener is attached, so one refreshSnapshot reads them
    // all instead of one callback per property.
    ensureDefaults (false);
    refreshSnapshot();
    padTree.addListener (this);
}

PadParameters::~PadParameters()
{
    padTree.removeListener (this);
}

void PadParameters::detachFromTree()
{
    padTree.removeListener (this);
    padTree = {};
    // Keeps a later refresh from reading the now invalid tree and replacing the last live values
    // with defaults.
    detached = true;
}

//==============================================================================
void PadParameters::set (const juce::Identifier& property, const juce::var& value)
{
    // After detaching, the handle is invalid and the write is dropped.
    if (padTree.isValid())
        padTree.setProperty (property, value, nullptr);
}

void PadParameters::remove (const juce::Identifier& property)
{
    state::removeIfPresent (padTree, property);
}

float PadParameters::readSingle (const juce::Identifier& property, double absent) const
{
    // Setters store a float widened to double, so narrowing it here returns exactly the value that
    // was set.
    return static_cast<float> (static_cast<double> (padTree.getProperty (property, absent)));
}

int PadParameters::readInt (const juce::Identifier& property, int absent) const
{
    return static_cast<int> (padTree.getProperty (property, absent));
}

bool PadParameters::readBool (const juce::Identifier& property, bool absent) const
{
    return static_cast<bool> (padTree.getProperty (property, absent));
}

//==============================================================================
void PadParameters::ensureDefaults (bool reset)
{
    if (! padTree.isValid())
        return;

    // On a reset every value passed here is overwritten; otherwise only missing properties are
    // filled in, so a loaded pad keeps what it has.
    const auto write = [this, reset] (const juce::Identifier& property, const juce::var& value)
    {
        if (reset || ! padTree.hasProperty (property))
            padTree.setProperty (property, value, nullptr);
    };

    // These two bypass the reset switch: resetting a pad keeps its sample and its loading flag.
    state::setIfAbsent (padTree, ids::sampleId, juce::String());
    state::setIfAbsent (padTree, ids::loading, false);

    write (ids::volume, 1.0);
    write (ids::pan, 0.0);
    write (ids::pitch, 0.0);
    write (ids::turntableCleanPitch, 0.0);
    write (ids::finePitchCents, 0.0);
    write (ids::filterCutoff, 500.0);
    // Stored as 3.2000000476..., the double that setFilterResonance (3.2f) would write, and not as
    // 3.2, so a default and a set value compare equal.
    write (ids::filterResonance, widened (3.2f));
    write (ids::filterEnvAmount, 100.0);
    write (ids::ssm2044Bypass, true);
    write (ids::chebyshevPreset, 1);
    write (ids::chebyshevBypass, true);
    // Depends on the preset written just above. A reset gives preset 1 and so 1.6, while a loaded
    // pad with preset 2 and no brightness gets 0.8.
    write (ids::chebyshevBrightness,
           widened (defaultChebyshevBrightness (static_cast<int> (padTree.getProperty (ids::chebyshevPreset, 1)))));

    // The multi-filter gets no defaults in the tree; resetting it means removing its properties.
    if (reset)
    {
        remove (ids::multiFilterBypass);
        remove (ids::multiFilterMode);
        remove (ids::multiFilterCutoff);
        remove (ids::multiFilterResonance);
    }

    write (ids::attackTime, 0);
    write (ids::decayTime, 31);
    write (ids::sustainLevel, 0);
    write (ids::releaseTime, 0);
    write (ids::startPoint, 0.0);
    write (ids::endPoint, 1.0);
    write (ids::loopPoint, 0.0);
    write (ids::coarseStartFader, 0);
    write (ids::fineStartFader, 0);
    write (ids::coarseEndFader, 127);
    write (ids::fineEndFader, 127);
    write (ids::loopFader, 0);
    write (ids::fineLoopFader, 0);

    write (ids::channelAssignment, defaultChannel);
    // Must follow the channel: a loaded pad with channel 5 and no mix group gets group 5, not the
    // default channel.
    write (ids::mixGroup, padTree.getProperty (ids::channelAssignment));

    // Nodes of the multiInstance type are given no channel strip values.
    if (! padTree.hasType (ids::multiInstance))
    {
        write (ids::stripEqHi, 0.0);
        write (ids::stripEqHiMid, 0.0);
        write (ids::stripEqLoMid, 0.0);
        write (ids::stripEqLow, 0.0);
        write (ids::stripComp, 0.0);
        write (ids::stripFader, 1.0);
    }

    write (ids::audioMode, juce::String (audioModeWord (0)));
    write (ids::triggerMode, juce::String (triggerModeWord (0)));
    write (ids::pitchMode, juce::String (pitchModeWord (0)));

    // Written even when present, so an index that came with a loaded or copied node is replaced by
    // the pad's real position.
    padTree.setProperty (ids::index, index, nullptr);
}

void PadParameters::resetAll()
{
    // Covers the values listed in ensureDefaults, but not regions and cue points, which are
    // cleared separately. The sample id, name, tempo, key and MIDI mapping stay.
    ensureDefaults (true);
    clearRegions();
    clearCuePoints();
}

//==============================================================================
void PadParameters::setLoading (bool isLoading) { set (ids::loading, isLoading); }
// From here to setFineLoopFader the value is stored as given; any limits are up to the caller.
void PadParameters::setVolume (float value) { set (ids::volume, widened (value)); }
void PadParameters::setPan (float value) { set (ids::pan, widened (value)); }
void PadParameters::setPitch (float value) { set (ids::pitch, widened (value)); }
void PadParameters::setFilterCutoff (float value) { set (ids::filterCutoff, widened (value)); }
void PadParameters::setFilterResonance (float value) { set (ids::filterResonance, widened (value)); }
void PadParameters::setFilterEnvAmount (float value) { set (ids::filterEnvAmount, widened (value)); }
void PadParameters::setSsm2044Bypass (bool bypassed) { set (ids::ssm2044Bypass, bypassed); }
// Changes the preset alone; the brightness keeps its value until it is set separately.
void PadParameters::setChebyshevPreset (int preset) { set (ids::chebyshevPreset, preset); }
void PadParameters::setChebyshevBypass (bool bypassed) { set (ids::chebyshevBypass, bypassed); }
void PadParameters::setMultiFilterBypass (bool bypassed) { set (ids::multiFilterBypass, bypassed); }
void PadParameters::setAttackTime (int value) { set (ids::attackTime, value); }
void PadParameters::setDecayTime (int value) { set (ids::decayTime, value); }
void PadParameters::setSustainLevel (int value) { set (ids::sustainLevel, value); }
void PadParameters::setReleaseTime (int value) { set (ids::releaseTime, value); }
void PadParameters::setStartPoint (float value) { set (ids::startPoint, widened (value)); }
void PadParameters::setEndPoint (float value) { set (ids::endPoint, widened (value)); }
void PadParameters::setLoopPoint (float value) { set (ids::loopPoint, widened (value)); }
void PadParameters::setCoarseStartFader (int value) { set (ids::coarseStartFader, value); }
void PadParameters::setFineStartFader (int value) { set (ids::fineStartFader, value); }
void PadParameters::setCoarseEndFader (int value) { set (ids::coarseEndFader, value); }
void PadParameters::setFineEndFader (int value) { set (ids::fineEndFader, value); }
void PadParameters::setLoopFader (int value) { set (ids::loopFader, value); }
void PadParameters::setFineLoopFader (int value) { set (ids::fineLoopFader, value); }

// Flips the start and end faders around the middle of the sample, so that the window covers the
// same audio once the sample is reversed. Start and end trade places and each value becomes 127
// minus itself: coarse start 10 and coarse end 100 turn into coarse start 27 and coarse end 117.
void PadParameters::mirrorTruncation (int n)
{
    constexpr int top = 127;
    // All four are read into locals before anything is written, because each setter below changes
    // the live field it was read from.
    const auto coarseStart = juce::jlimit (0, top, live.coarseStartFader.get());
    const auto fineStart = juce::jlimit (0, top, live.fineStartFader.get());
    const auto coarseEnd = juce::jlimit (0, top, live.coarseEndFader.get());
    const auto fineEnd = juce::jlimit (0, top, live.fineEndFader.get());
    // A fully open window is its own mirror image, so its points are left alone. An n below 1
    // would give nothing to divide by.
    if (n < 1 || (coarseStart == 0 && fineStart == 0 && coarseEnd == top && fineEnd == top))
        return;

    setCoarseStartFader (top - coarseEnd);
    setFineStartFader (top - fineEnd);
    setCoarseEndFader (top - coarseStart);
    setFineEndFader (top - fineStart);

    const auto frames = static_cast<double> (n);
    // The points are fractions of the n frames, worked out from the same mirrored fader values so
    // that faders and points describe one window.
    setStartPoint (static_cast<float> (samplePoint::startFromCoarseFine (top - coarseEnd, top - fineEnd, n) / frames));
    setEndPoint (static_cast<float> (samplePoint::endFromCoarseFine (top - coarseStart, top - fineStart, n) / frames));
}

void PadParameters::setPadName (const juce::String& name) { set (ids::padName, name); }
void PadParameters::setPadKey (const juce::String& key) { set (ids::padKey, key); }
void PadParameters::setPadKeyManual (bool manual) { set (ids::padKeyManual, manual); }
void PadParameters::setPadBpm (double bpm) { set (ids::padBpm, bpm); }
void PadParameters::setPadBpmManual (bool manual) { set (ids::padBpmManual, manual); }

void PadParameters::setTurntableCleanPitch (float semitones)
{
    // A NaN is stored as 0, the middle of the range.
    set (ids::turntableCleanPitch, widened (clampRange (semitones, -120.0f, 120.0f)));
}

void PadParameters::setFinePitchCents (float cents)
{
    set (ids::finePitchCents, widened (clampRange (cents, -100.0f, 100.0f)));
}

void PadParameters::setChebyshevBrightness (float brightness)
{
    set (ids::chebyshevBrightness, widened (clampChebyshevBrightness (brightness)));
}

void PadParameters::setMultiFilterMode (int mode) { set (ids::multiFilterMode, clampMultiFilterMode (mode)); }
void PadParameters::setMultiFilterCutoff (float hz) { set (ids::multiFilterCutoff, widened (clampMultiFilterCutoff (hz))); }
void PadParameters::setMultiFilterResonance (float q) { set (ids::multiFilterResonance, widened (clampMultiFilterResonance (q))); }

// For the strip, an infinite value counts as unusable and becomes 0 dB, unlike in clampRange,
// where it would end up at a limit.
void PadParameters::setStripEqHi (float db) { set (ids::stripEqHi, widened (clampFinite (db, -12.0f, 12.0f, 0.0f))); }
void PadParameters::setStripEqHiMid (float db) { set (ids::stripEqHiMid, widened (clampFinite (db, -12.0f, 12.0f, 0.0f))); }
void PadParameters::setStripEqLoMid (float db) { set (ids::stripEqLoMid, widened (clampFinite (db, -12.0f, 12.0f, 0.0f))); }
void PadParameters::setStripEqLow (float db) { set (ids::stripEqLow, widened (clampFinite (db, -12.0f, 12.0f, 0.0f))); }

void PadParameters::setStripComp (float amount)
{
    set (ids::stripComp, widened (clampFinite (amount, 0.0f, 1.0f, 0.0f)));
}

void PadParameters::setStripFader (float gain)
{
    // An unusable value falls back to unity gain, not to silence.
    set (ids::stripFader, widened (clampFinite (gain, 0.0f, maxStripFaderGain, 1.0f)));
}

void PadParameters::setAudioMode (int mode) { set (ids::audioMode, juce::String (audioModeWord (mode))); }
void PadParameters::setTriggerMode (int mode) { set (ids::triggerMode, juce::String (triggerModeWord (mode))); }
void PadParameters::setPitchMode (int mode) { set (ids::pitchMode, juce::String (pitchModeWord (mode))); }

void PadParameters::setChannelAssignment (int channel)
{
    // The routing word is published directly and not through set(), so a detached pad must be
    // stopped here to keep its last routing.
    if (! padTree.isValid())
        return;

    // Compared before anything is written, since the writes below change these live fields. A
    // group equal to the channel moves along: channel 3 with group 3 set to 5 gives 5 and 5, while
    // channel 3 with group 7 gives 5 and 7.
    const auto group = live.mixGroup.get();
    const bool groupFollowsChannel = group == live.channelAssignment.get();

    publishRoutingWord (channel, groupFollowsChannel ? channel : group);
    set (ids::channelAssignment, channel);

    if (groupFollowsChannel)
        set (ids::mixGroup, channel);
}

void PadParameters::setMixGroup (int group)
{
    if (! padTree.isValid())
        return;

    // The channel stays as it is. Once the group differs from it, later channel changes leave the
    // group alone.
    publishRoutingWord (live.channelAssignment.get(), group);
    set (ids::mixGroup, group);
}

void PadParameters::setPadMidiNote (int note)
{
    // "No note" is stored as a missing property, not as -1.
    if (note < 0)
        remove (ids::padMidiNote);
    else
        set (ids::padMidiNote, juce::jmin (note, 127));
}

void PadParameters::setPadMidiChannel (int channel)
{
    set (ids::padMidiChannel, juce::jlimit (1, 16, channel));
}

void PadParameters::setPadMidiVelocityFixed (int velocity)
{
    // Zero counts as "no fixed velocity" and removes the property, so stored values lie in 1..127.
    if (velocity <= 0)
        remove (ids::padMidiVelocityFixed);
    else
        set (ids::padMidiVelocityFixed, juce::jmin (velocity, 127));
}

void PadParameters::setPadMidiVelocityIn (bool enabled)
{
    // Only true is ever stored; switching it off removes the property.
    if (enabled)
        set (ids::padMidiVelocityIn, true);
    else
        remove (ids::padMidiVelocityIn);
}

void PadParameters::setPadContentHash (std::optional<juce::int64> hash)
{
    if (hash.has_value())
        set (ids::padContentHash, *hash);
    else
        remove (ids::padContentHash);
}

void PadParameters::setTurntablePitch (float pitchValue)
{
    set (ids::turntablePitch, widened (clampRange (pitchValue, -32.0f, 32.0f)));
}

void PadParameters::setTurntableBaseRpm (int rpm)
{
    // Any other speed is ignored and the previous one stays.
    if (rpm == 33 || rpm == 45 || rpm == 78)
        set (ids::turntableBaseRpm, rpm);
}

void PadParameters::setInputGainDb (int db)
{
    set (ids::inputGainDb, juce::jlimit (0, 40, db));
}

void PadParameters::assignSampleId (const juce::String& newSampleId)
{
    // Everything that described the old sample goes first and the id is written last, so whoever
    // reacts to the new id no longer finds the old name, tempo, key, cue points or hash. This
    // happens even when the id is unchanged; regions are not touched.
    remove (ids::padName);
    clearPadBpm();
    clearPadKey();
    clearCuePoints();
    remove (ids::padContentHash);
    set (ids::sampleId, newSampleId);
}

void PadParameters::clearPadKey()
{
    remove (ids::padKey);
    remove (ids::padKeyManual);
}

void PadParameters::clearPadBpm()
{
    remove (ids::padBpm);
    remove (ids::padBpmManual);
}

void PadParameters::clearTempoAndKey()
{
    clearPadBpm();
    clearPadKey();
}

//==============================================================================
juce::String PadParameters::getPadName() const { return padTree.getProperty (ids::padName).toString(); }
juce::String PadParameters::getPadKey() const { return padTree.getProperty (ids::padKey).toString(); }
bool PadParameters::getPadKeyManual() const { return readBool (ids::padKeyManual, false); }
double PadParameters::getPadBpm() const { return static_cast<double> (padTree.getProperty (ids::padBpm, 0.0)); }
bool PadParameters::getPadBpmManual() const { return readBool (ids::padBpmManual, false); }
float PadParameters::getTurntablePitch() const { return readSingle (ids::turntablePitch, 0.0); }
int PadParameters::getTurntableBaseRpm() const { return readInt (ids::turntableBaseRpm, 33); }
int PadParameters::getInputGainDb() const { return readInt (ids::inputGainDb, 0); }

std::optional<juce::int64> PadParameters::getPadContentHash() const
{
    // Presence is tested because a missing property would convert to 0, which could not be told
    // from a stored hash of 0.
    if (! padTree.hasProperty (ids::padContentHash))
        return std::nullopt;

    return static_cast<juce::int64> (padTree.getProperty (ids::padContentHash));
}

//==============================================================================
void PadParameters::publishRoutingWord (int channel, int group) noexcept
{
    live.routingWord.set (LiveSnapshot::makeRoutingWord (channel, group));
}

void PadParameters::publishSampleId()
{
    live.publishSampleId (padTree.getProperty (ids::sampleId).toString());
}

void PadParameters::refreshMultiFilterSnapshot()
{
    if (detached)
        return;

    forEachPadLiveField ([this] (const auto& row)
                         {
        // Refreshes the four multi-filter fields and leaves the other live fields untouched.
        if (isMultiFilterProperty (row.property))
            (live.*row.field).set (row.readFrom (padTree)); });
}

bool PadParameters::refreshField (const juce::Identifier& property)
{
    // The sample id is text and has its own publishing call, so it is handled outside the field
    // table.
    if (property == ids::sampleId)
    {
        publishSampleId();
        return true;
    }

    bool mirrored = false;
    forEachPadLiveField ([&] (const auto& row)
                         {
        if (row.property == property)
        {
            (live.*row.field).set (row.readFrom (padTree));
            // The result tells the caller whether the property has a live copy; names, tempo and
            // other tree-only values may return false.
            mirrored = true;
        } });

    // The word packs channel and group together, so a change to either rebuilds it, after the loop
    // above has updated the field.
    if (property == ids::channelAssignment || property == ids::mixGroup)
        publishRoutingWord (live.channelAssignment.get(), live.mixGroup.get());

    return mirrored;
}

void PadParameters::refreshSnapshot()
{
    if (detached)
        return;

    publishSampleId();
    forEachPadLiveField ([this] (const auto& row)
                         { (live.*row.field).set (row.readFrom (padTree)); });
    // Comes last because it is built from the two live fields that the loop has just refreshed.
    publishRoutingWord (live.channelAssignment.get(), live.mixGroup.get());
}

void PadParameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child nodes arrive here as well; their properties must not be taken for the pad's
    // own.
    if (tree != padTree)
        return;

    refreshField (property);
}
} // namespace tulo
