/*
 * Lets code that knows only the EngineSettingsTarget interface read and change a running
 * AudioEngine. Almost every method forwards straight to the engine and the object stores no
 * setting of its own, so a read reflects what the engine reports at that moment. The flag methods
 * are the exception: they choose the engine call by flag.
 */
#pragma once

#include "engine/AudioEngine.h"
#include "project/format/EngineSettingsTarget.h"

namespace tulo::project
{
/** The running engine as the embedded settings scope drives it. The engine's own setters
    already pass a stored switch on; the scope's follow-ups after them change nothing more. */
class AudioEngineSettingsTarget final : public EngineSettingsTarget
{
public:
    // Keeps a reference, so the engine must outlive this object.
    explicit AudioEngineSettingsTarget (AudioEngine& engineToDrive) : engine (engineToDrive) {}

    bool getFlag (Flag flag) const override;
    void setFlag (Flag flag, bool enabled) override;

    void applyBitDepthGatedFlags() override { engine.applyBitDepthGatedFlags(); }
    void setInputStageFlags() override { engine.setInputStageFlags(); }
    void setOutputLowMidVoicingEnabled (bool enabled) override { engine.setOutputLowMidVoicingEnabled (enabled); }
    void setOutputPresenceDipEnabled (bool enabled) override { engine.setOutputPresenceDipEnabled (enabled); }
    void setDcRemovalEnabled (bool enabled) override { engine.setDcRemovalEnabled (enabled); }

    // Goes through the engine in both directions, although the interface names the voice host.
    bool getVoiceHostRoutedChannelsStayInMain() const override { return engine.getRoutedChannelsStayInMain(); }
    void setVoiceHostRoutedChannelsStayInMain (bool enabled) override { engine.setRoutedChannelsStayInMain (enabled); }
    // Writes to the voice host directly, unlike setFlag with sp1200SevenBitPitch, which goes
    // through the engine's own setter.
    void setVoiceHostSevenBitPitch (bool enabled) override { engine.getVoiceHost().setQuantisePitch (enabled); }

    // Reads the same engine value that setSp1200SampleRate writes; the two names differ only in
    // the interface.
    int getEngineRate() const override { return engine.getSp1200SampleRate(); }
    void setSp1200SampleRate (int rate) override { engine.setSp1200SampleRate (rate); }
    int getSp1200Mode() const override { return engine.getSp1200Mode(); }
    void setSp1200Mode (int mode) override { engine.setSp1200Mode (mode); }
    int getEngineBitDepth() const override { return engine.getEngineBitDepth(); }
    void setEngineBitDepth (int bits) override { engine.setEngineBitDepth (bits); }
    float getPreviewGain() const override { return engine.getPreviewGain(); }
    void setPreviewGain (float gain) override { engine.setPreviewGain (gain); }
    juce::String getMetronomeSound() const override { return engine.getMetronomeSound(); }
    void setMetronomeSound (const juce::String& name) override { engine.setMetronomeSound (name); }

private:
    // Not owned; the destructor leaves the engine alone.
    AudioEngine& engine;
};
} // namespace tulo::project
