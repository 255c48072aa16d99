#pragma once

#include "state/BankSwitchListener.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class IPadManager;
class PadParameters;

/** The turntable deck's model: the mixer and deck values in the project's "turntable" tree,
    the selected pad's speed, pitch and cue points in that pad's properties. It owns no
    audio: the engine hears it through hooks its owner installs. Message thread only. */
class TurntableViewModel : public BankSwitchListener, private juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void turntableStateChanged() = 0;
    };

    struct BoundPadSample
    {
        const juce::AudioBuffer<float>* buffer = nullptr;
        double sampleRate = 44100.0;
        juce::int64 numSamples = 0;
    };

    struct AnalysisHooks
    {
        std::function<void (int pad)> requestAnalysis;
        std::function<bool (int pad)> isAnalysing;
    };

    /** Any member may be empty; an empty hook is skipped. */
    struct EngineHooks
    {
        std::function<void (bool on)> setMotorOn;
        std::function<void (bool held, float speed)> setPlatterTouch;
        std::function<void (int pad)> setDeckPad;
        std::function<float()> platterPhase;
        std::function<void (bool engaged)> applyEngaged;
        std::function<void (float)> applyCrossfaderPosition;
        std::function<void (float)> applyCrossfaderCurve;
        std::function<void (bool)> applyCrossfaderHamster;
        std::function<void (int channel, float)> applyUpfader;
        std::function<void (int deck, int band, float)> applyEq;
        std::function<juce::int64()> playPosition;
        std::function<juce::int64()> viewHalfSpan;
        std::function<void (juce::int64 sample)> seekTo;
        std::function<bool()> isPlatterMoving;
        std::function<BoundPadSample()> boundPadSample;
    };

    TurntableViewModel();
    ~TurntableViewModel() override;

    //==============================================================================
    void setPadManager (IPadManager* manager);
    void setStateTree (juce::ValueTree tree);
    void setEngineHooks (EngineHooks hooks);
    void setAnalysisHooks (AnalysisHooks hooks);
    const EngineHooks& getEngineHooks() const noexcept { return engineHooks; }
    IPadManager* getPadManager() const noexcept { return padManager; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    int selectedPad() const noexcept { return selected; }
    void selectPad (int n);
    void setSelectedPad (int n);
    void followPadManagerSelection();
    bool selectedPadHasSample() const;

    void start();
    void stop();
    bool isRunning() const noexcept { return running; }
    void scratch (bool held, float speed);
    float platterPhase() const;
    void engage();
    bool isEngaged() const;

    float crossfaderPosition() const;
    void setCrossfaderPosition (float value);
    float crossfaderCurve() const;
    void setCrossfaderCurve (float value);
    bool crossfaderHamster() const;
    void setCrossfaderHamster (bool value);
    float upfader (int channel) const;
    void setUpfader (int channel, float value);
    float eqBand (int deck, int band) const;
    void setEqBand (int deck, int band, float value);
    bool pitchWide() const;
    void setPitchWide (bool value);

    int baseRpm() const;
    void setBaseRpm (int rpm);
    float pitch() const;
    void setPitch (float percent);
    void resetPitch() { setPitch (0.0f); }
    double speedRatio() const;
    float cleanPitchSemitones() const;
    float selectedPadSemitones() const;
    void syncCleanPitch();

    std::optional<float> cuePosition (int n) const;
    void pressCue (int n);
    void jumpToCue (int n);
    void clearCue (int n);

    juce::String selectedPadName() const;
    juce::String selectedPadKeyText() const;
    juce::String selectedPadBpmText() const;
    void requestSelectedPadAnalysis();

    void broadcastStateChanged();
    void pushStateToEngine();

    //==============================================================================
    /** The live reads the mixer and the deck show; −1 without the hook. */
    juce::int64 playPosition() const;
    juce::int64 viewHalfSpan() const;
    bool isPlatterMoving() const;
    BoundPadSample boundPadSample() const;

    static float fractionOfLength (juce::int64 position, juce::int64 length) noexcept;
    static juce::int64 sampleIndexOfFraction (float fraction, juce::int64 length) noexcept;
    /** The key of an EQ band; none outside deck 0..1 and band 0..2. */
    static std::optional<juce::Identifier> eqIdentifier (int deck, int band);
    /** Equal within the smallest normal float, or within the float epsilon relative to the larger. */
    static bool nearlyEqual (float a, float b) noexcept;

    // BankSwitchListener
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    PadParameters* selectedParameters() const;
    float readFloat (const juce::Identifier& key, float absent) const;
    bool readBool (const juce::Identifier& key, bool absent) const;
    /** The shared steps of the float setters; false when nothing changed. */
    bool writeUnit (const juce::Identifier& key, float value, float absent);
    void writeOwn (const juce::Identifier& key, const juce::var& value);
    float padProperty (const juce::Identifier& key) const;

    IPadManager* padManager = nullptr;
    juce::ValueTree state;
    AnalysisHooks analysisHooks;
    EngineHooks engineHooks;
    bool running = false;
    // Set while the model writes the tree itself: its own changes are not echoed, while a
    // load that rewrites the tree in place is heard.
    bool writingState = false;
    int selected = -1;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableViewModel)
};
} // namespace tulo
