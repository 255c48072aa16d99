#pragma once

#include "edit/MidiAssignController.h"
#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/rack/FaceplateSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** One built-in effect of a rack slot drawn as its photographic hardware faceplate, with the
    printed knobs, faders, power switch, mode buttons, needle and LCDs made live. It knows no
    effects, chains or undo: the layout comes from a FaceplateSpec, every value is pushed in by
    the owner, and every action leaves through a callback (an unset one turns its feature off).
    Message thread only. */
class EffectFaceplateComponent : public juce::Component, public help::HelpTargetProvider, public juce::Timer, public MidiAssignController::Listener
{
public:
    static constexpr int meterIntervalMs = 33;
    static constexpr float silentMeterDb = -120.0f;
    static constexpr float meterRepaintStepDb = 0.05f;

    /** One live control: a framework slider that draws only its indicator (the picture carries
        the scale). Its drawing fields are set by the faceplate from the spec. */
    class FaceplateKnob : public juce::Slider
    {
    public:
        FaceplateKnob();

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        /** A press is held on the knob, by the pointer or by delivered events. */
        bool isHeld() const { return held || isMouseButtonDown(); }
        /** The reduced style-4 picture last drawn, and how often it was rebuilt. */
        const juce::Image& reducedIndicator() const noexcept { return indicatorCache; }
        int indicatorRebuilds() const noexcept { return cacheRebuilds; }

        int style = FaceplateKnobSpec::line;
        juce::Colour indicatorColour { 0xffffffff };
        float indicatorInner = 0.25f;
        float indicatorOuter = 0.8f;
        float halfSweep = 2.3561945f;
        FaceplateImage image = nullptr;
        float imageAngleOffset = 0.0f;
        bool customRange = false;
        float startAngle = 0.0f, endAngle = 0.0f;
        bool invertDrag = false;
        float capHalfHeight = 0.0f;
        MidiAssignHotspot assignHotspot;
        juce::String assignLabel;
        int assignState = 0;
        std::function<void()> onHotspotTaken;

    private:
        float proportion();
        void paintLine (juce::Graphics& g, float r, float angle) const;
        void paintPictureIndicator (juce::Graphics& g, const juce::Image& picture, float r, float angle);

        bool pressConsumed = false;
        bool held = false;
        ui::ScaledImageCache capCache; // a fader's cap at its drawn size, so moving it only blits
        juce::Image indicatorCache, cacheSource;
        int cacheHeight = 0;
        int cacheRebuilds = 0;
    };

    /** Maps fader values to the cap's centre line, so a click lands the cap under the pointer. */
    class FaderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider& slider) override;
    };

    EffectFaceplateComponent();
    ~EffectFaceplateComponent() override;

    /** Applies a layout (null shows nothing); the spec already shown does nothing. New knobs
        have the range 0..1 and the value 0 until the owner sets them. */
    void setSpec (const FaceplateSpec* newSpec);
    const FaceplateSpec* getSpec() const noexcept { return spec; }

    /** The slot's effect key ("graphicEq"), used only for help ids. */
    void setEffectKey (const juce::String& key) { effectKey = key; }
    const juce::String& getEffectKey() const noexcept { return effectKey; }

    /** A logarithmic range when the knob's entry asks for one, the minimum is above 0, the
        maximum above it and there is no step; otherwise linear. Double-click and Alt-click
        return to the default. An index outside the knobs is ignored. */
    void setKnobRange (int index, double minimum, double maximum, double defaultValue, double interval);
    /** Moves a knob without notifying; ignored while a press is held on it. */
    void setKnobValue (int index, double value);
    void setDisabled (bool shouldBeDisabled);
    bool isDisabled() const noexcept { return disabled; }
    void setMidiAssignController (MidiAssignController* controller);
    void refreshAssignTargets();
    void updateModeVisibility();
    int currentModeIndex() const;

    int getNumKnobs() const noexcept { return static_cast<int> (knobs.size()); }
    FaceplateKnob* getKnob (int index) const;
    float currentMeterLevel() const noexcept { return meterLevel; }
    /** Where the needle can move, in the faceplate's coordinates; empty without a meter. */
    juce::Rectangle<int> meterBounds() const;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;
    void timerCallback() override;
    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

    std::function<juce::int64()> getInstanceId;
    std::function<void()> onBackgroundClicked;
    std::function<void()> onBypassClicked;
    std::function<void (const FaceplateKnobSpec&, float)> onKnobDragStarted;
    std::function<void (const FaceplateKnobSpec&, float)> onKnobValueChanged;
    std::function<void (const FaceplateKnobSpec&, float)> onKnobDragEnded;
    std::function<bool()> isBypassed;
    std::function<float()> getMeterLevel;
    std::function<juce::String()> getSidechainText;
    std::function<void (juce::Rectangle<int>)> onSidechainClicked;
    std::function<int()> getModeIndex;
    std::function<void (int)> onModeSelected;
    std::function<juce::String()> getChoiceText;
    std::function<void (juce::Rectangle<int>)> onChoiceClicked;
    std::function<void()> onGestureCancelled;

private:
    juce::Rectangle<int> pixelArea (juce::Rectangle<float> fractions) const;
    const juce::Image& currentBackground() const;
    void paintNeedle (juce::Graphics& g) const;
    juce::String knobHelpId (const FaceplateKnobSpec& entry) const;
    void refreshAssignLabels();
    bool isVisibleInTree() const;
    void clearKnobs();

    const FaceplateSpec* spec = nullptr;
    juce::String effectKey;
    bool disabled = false;
    MidiAssignController* assignController = nullptr;
    FaderLookAndFeel faderLookAndFeel; // declared before the knobs, so they go first
    std::vector<std::unique_ptr<FaceplateKnob>> knobs;
    ui::ScaledImageCache backgroundCache;
    float meterLevel = silentMeterDb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectFaceplateComponent)
};

/** The LCD a faceplate prints its sidechain source or choice into: teal glass with a shadow
    at the top, the text from the left and a menu triangle at the right, dimmed when disabled.
    The insets and the triangle are fractions of the area's height. */
struct FaceplateLcdStyle
{
    float fontHeight = 0.0f;
    float textInset = 0.24f;
    float arrowSpace = 0.54f;
    float arrowHalfWidth = 0.15f;
    float arrowTop = 0.084f;
    float arrowApex = 0.102f;
    float minimumHorizontalScale = 1.0f;
};
void paintFaceplateLcd (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const FaceplateLcdStyle& style, bool dimmed);
} // namespace tulo
