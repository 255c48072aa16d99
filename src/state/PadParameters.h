#pragma once

#include "state/PadLiveSnapshot.h"
#include "state/PadRegion.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace tulo
{
/** The typed face of one pad node ("pad", or "multiInstance" for a multi-mode instance).

    It keeps the node's properties defaulted and clamped, and mirrors every playback value
    into a live snapshot that the audio thread reads without touching the tree. Nothing here
    writes through an undo manager: the edit commands capture and restore whole pads.

    Everything but reading the live snapshot runs on the message thread. */
class PadParameters : private juce::ValueTree::Listener
{
public:
    using LiveSnapshot = PadLiveSnapshot;

    /** Takes over the pad node; `index` is the pad's slot in its bank (0..7), and
        `defaultChannel` the channel a fresh pad is assigned to (0 for multi-mode instances). */
    PadParameters (juce::ValueTree&& padNode, int index, int defaultChannel);
    ~PadParameters() override;

    /** Writes every managed property that is missing, or all of them when `reset` is set
        (the sample id and loading flag only ever when missing). */
    void ensureDefaults (bool reset);

    /** Puts every playback value back to its default and removes all regions and cue points;
        keeps the sample, name, analysis, MIDI, turntable and input-gain values. */
    void resetAll();

    //==============================================================================
    void setLoading (bool isLoading);
    void setVolume (float value);
    void setPan (float value);
    void setPitch (float value);
    void setTurntableCleanPitch (float semitones);
    void setFinePitchCents (float cents);
    void setFilterCutoff (float value);
    void setFilterResonance (float value);
    void setFilterEnvAmount (float value);
    void setSsm2044Bypass (bool bypassed);
    void setChebyshevPreset (int preset);
    void setChebyshevBypass (bool bypassed);
    void setChebyshevBrightness (float brightness);
    void setMultiFilterBypass (bool bypassed);
    void setMultiFilterMode (int mode);
    void setMultiFilterCutoff (float hz);
    void setMultiFilterResonance (float q);
    void setAttackTime (int value);
    void setDecayTime (int value);
    void setSustainLevel (int value);
    void setReleaseTime (int value);
    void setStartPoint (float value);
    void setEndPoint (float value);
    void setLoopPoint (float value);
    void setCoarseStartFader (int value);
    void setFineStartFader (int value);
    void setCoarseEndFader (int value);
    void setFineEndFader (int value);
    void setLoopFader (int value);
    void setFineLoopFader (int value);

    /** After the pad's sample of n frames is reversed: the start faders take the mirror of
        the end faders and the other way round, and the start and end points follow the
        new faders. A full-range truncation or an empty sample is left alone. */
    void mirrorTruncation (int n);

    /** Also moves the mix group along while it equals the channel assignment. */
    void setChannelAssignment (int channel);
    void setMixGroup (int group);

    void setStripEqHi (float db);
    void setStripEqHiMid (float db);
    void setStripEqLoMid (float db);
    void setStripEqLow (float db);
    void setStripComp (float amount);
    void setStripFader (float gain);

    void setAudioMode (int mode);
    void setTriggerMode (int mode);
    void setPitchMode (int mode);

    /** A negative note removes the mapping. */
    void setPadMidiNote (int note);
    void setPadMidiChannel (int channel);
    /** Zero or below removes the fixed velocity. */
    void setPadMidiVelocityFixed (int velocity);
    /** False removes the property. */
    void setPadMidiVelocityIn (bool enabled);

    void setPadName (const juce::String& name);
    void setPadContentHash (std::optional<juce::int64> hash);
    void setPadKey (const juce::String& key);
    void setPadKeyManual (bool manual);
    void setPadBpm (double bpm);
    void setPadBpmManual (bool manual);
    void setTurntablePitch (float pitch);
    /** Only 33, 45 and 78 are stored; anything else is ignored. */
    void setTurntableBaseRpm (int rpm);
    void setInputGainDb (int db);

    /** Names the pad's sample; drops what described the old one (name, tempo, key, cue
        points, content hash) and keeps regions and playback values. */
    void assignSampleId (const juce::String& newSampleId);

    void clearPadKey();
    void clearPadBpm();
    void clearTempoAndKey();

    //==============================================================================
    juce::String getPadName() const;
    juce::String getPadKey() const;
    bool getPadKeyManual() const;
    double getPadBpm() const;
    bool getPadBpmManual() const;
    std::optional<juce::int64> getPadContentHash() const;
    float getTurntablePitch() const;
    int getTurntableBaseRpm() const;
    int getInputGainDb() const;

    /** Any thread but the audio thread, which reads the id through the live snapshot. */
    juce::String getSampleId() const { return live.getSampleId(); }

    /** Any thread: the pad's playback values. Its address stays fixed for the life of this object. */
    const LiveSnapshot& getLiveSnapshot() const noexcept { return live; }

    const juce::ValueTree& getTree() const noexcept { return padTree; }
    int getIndex() const noexcept { return index; }
    int getDefaultChannel() const noexcept { return defaultChannel; }

    /** Re-reads every field of the live snapshot from the node; does nothing once detached. */
    void refreshSnapshot();
    void refreshMultiFilterSnapshot();

    /** Stops listening and lets go of the node, for a pad whose bank was replaced: the live
        snapshot keeps its last values for readers that still hold the pad, and from here on
        nothing reaches it and every setter does nothing. */
    void detachFromTree();

    //==============================================================================
    juce::ValueTree getRegionsTree();
    juce::ValueTree getRegionsChild() const;
    int getNumRegions() const;
    PadRegion getRegion (int regionIndex) const;
    std::vector<PadRegion> getRegions() const;
    /** The new region's index, or −1 when the pad already has eight. */
    int addRegion (const PadRegion& region);
    void setRegion (int regionIndex, const PadRegion& region);
    /** Keeps the first eight of the list. */
    void setRegions (const std::vector<PadRegion>& regions);
    void removeRegion (int regionIndex);
    void clearRegions();

    juce::ValueTree getCuePointsTree();
    juce::ValueTree getCuePointsChild() const;
    juce::ValueTree findCuePoint (int cueNumber) const;
    std::vector<PadCuePoint> getCuePoints() const;
    /** The cue's position when it lies within 0..1; a pad without that cue falls back to the
        start of the region with the same number. */
    std::optional<float> getCuePosition (int cueNumber) const;
    std::optional<double> getCueValue (int cueNumber) const;
    void setCuePosition (int cueNumber, float position);
    void setCuePoints (const std::vector<PadCuePoint>& cues);
    void clearCuePoints();

    static PadRegion readRegion (const juce::ValueTree& regionNode);
    static juce::ValueTree makeRegionTree (const PadRegion& region);

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    bool refreshField (const juce::Identifier& property);
    void publishRoutingWord (int channel, int group) noexcept;
    void publishSampleId();

    void set (const juce::Identifier& property, const juce::var& value);
    void remove (const juce::Identifier& property);
    float readSingle (const juce::Identifier& property, double absent) const;
    int readInt (const juce::Identifier& property, int absent) const;
    bool readBool (const juce::Identifier& property, bool absent) const;

    juce::ValueTree padTree;
    int index = 0;
    int defaultChannel = 0;
    LiveSnapshot live;
    bool detached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadParameters)
};
} // namespace tulo
