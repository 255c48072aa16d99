#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** The engine operations that a project's embedded settings drive: each setting's live value,
    the setters that do more than store a value, and the follow-ups that pass stored values on.
    The audio engine implements it; the embedded settings scope sees nothing else of it. */
class EngineSettingsTarget
{
public:
    /** The engine's switches by their settings keys; those the scope sets through their own
        setters (low-mid voicing, presence dip, DC removal) are read here only. */
    enum class Flag
    {
        outputStageEnabled,
        outputSaturationEnabled,
        outputSlewEnabled,
        outputDacInlEnabled,
        outputVcaZipperEnabled,
        outputMixPhaseInvertEnabled,
        outputLowMidVoicingEnabled,
        outputPresenceDipEnabled,
        inputStageEnabled,
        inputSaturationEnabled,
        inputSlewEnabled,
        inputPreampNoiseEnabled,
        inputHfDroopEnabled,
        inputPhaseInversionEnabled,
        inputAntiAliasEnabled,
        sampleHoldEnabled,
        dacInlEnabled,
        carryGlitchEnabled,
        comparatorDitherEnabled,
        settlingEnabled,
        noiseFloorEnabled,
        clockBleedEnabled,
        dcRemovalEnabled,
        sp1200SevenBitPitch,
    };

    virtual ~EngineSettingsTarget() = default;

    virtual bool getFlag (Flag flag) const = 0;
    /** Stores the live value alone; the follow-ups pass it on. */
    virtual void setFlag (Flag flag, bool enabled) = 0;

    /** DAC non-linearity and VCA zipper on only with the output stage on at 12 bits. */
    virtual void applyBitDepthGatedFlags() = 0;
    /** Hands the input-stage switches to the import processor. */
    virtual void setInputStageFlags() = 0;
    virtual void setOutputLowMidVoicingEnabled (bool enabled) = 0;
    virtual void setOutputPresenceDipEnabled (bool enabled) = 0;
    virtual void setDcRemovalEnabled (bool enabled) = 0;

    // The pad voice host's own live copies.
    virtual bool getVoiceHostRoutedChannelsStayInMain() const = 0;
    virtual void setVoiceHostRoutedChannelsStayInMain (bool enabled) = 0;
    virtual void setVoiceHostSevenBitPitch (bool enabled) = 0;

    virtual int getEngineRate() const = 0;
    /** Clamps to 8000..48000. */
    virtual void setSp1200SampleRate (int rate) = 0;
    virtual int getSp1200Mode() const = 0;
    virtual void setSp1200Mode (int mode) = 0;
    virtual int getEngineBitDepth() const = 0;
    /** Clamps to 6..24 and re-gates the bit-depth dependent flags. */
    virtual void setEngineBitDepth (int bits) = 0;
    virtual float getPreviewGain() const = 0;
    virtual void setPreviewGain (float gain) = 0;
    virtual juce::String getMetronomeSound() const = 0;
    virtual void setMetronomeSound (const juce::String& name) = 0;
};
} // namespace tulo::project
