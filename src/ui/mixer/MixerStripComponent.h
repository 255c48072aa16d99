#pragma once

#include "edit/MidiAssignController.h"
#include "state/ChannelStripSettings.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/mixer/FaderLaw.h"
#include "ui/mixer/MixerMeterComponent.h"
#include "ui/mixer/MixerStripRef.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** One channel strip of the mixer desk over its console picture: a knob row, a fader on the
    printed dB scale and an LED meter as children, painted regions that answer clicks (FX,
    meter, run/stop, group step and display, name plate, mute, solo). One class serves the pad,
    group and master looks. It owns no model data: it draws the last StripState and reports
    gestures and clicks through its callbacks. Geometry is fractions of the strip's size,
    because the picture is stretched to it. Message thread. */
class MixerStripComponent : public juce::Component, public help::HelpTargetProvider, public MidiAssignController::Listener
{
public:
    enum Look
    {
        padLook = 0,
        groupLook = 1,
        masterLook = 2
    };

    enum Region
    {
        none = 0,
        fx = 1,
        meter = 2,
        runStop = 3,
        groupMinus = 4,
        groupPlus = 5,
        groupDisplay = 6,
        namePlate = 7,
        mute = 8,
        solo = 9
    };

    /** What the strip shows, built by the desk. */
    struct StripState
    {
        float gainDb = 0.0f;
        float eqHiDb = 0.0f;
        float eqHiMidDb = 0.0f;
        float eqLoMidDb = 0.0f;
        float eqLowDb = 0.0f;
        float comp = 0.0f;
        float faderField = 1.0f;
        float padGain = 1.0f;
        float faderGain = 1.0f;
        bool dimmed = false;
        bool muted = false;
        bool soloed = false;
        juce::Colour groupColour { 0x00000000 };
        bool running = false;
        juce::String numberText;
        juce::String nameText;
        juce::String chainText;
        juce::String groupText;
    };

    /** Makes the fader's usable track end half a cap from each end, where the drawn cap stops. */
    class StripFaderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider& slider) override;
    };

    /** A slider of the strip that hands presses to its assign hotspot first: the drag and
        release after a press the hotspot took never move it. While held or pointed at, the
        strip shows its value. */
    class AssignableSlider : public juce::Slider
    {
    public:
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;

        bool isHeldByMouse() const;
        /** Held by the mouse or under it: the strip shows the control's value. */
        bool showsReadout() const { return isHeldByMouse() || hovered; }

        const MidiAssignHotspot& getHotspot() const noexcept { return hotspot; }
        const juce::String& getAssignLabel() const noexcept { return assignLabel; }
        int getAssignState() const noexcept { return assignState; }

    private:
        friend class MixerStripComponent;

        MidiAssignHotspot hotspot;
        juce::String assignLabel;
        int assignState = MidiAssignHotspot::unbound;
        bool pressConsumed = false;
        bool held = false;
        bool hovered = false;
    };

    /** One knob of the row: the machine's knob picture at the knob's size with a white
        pointer over it. */
    class StripKnob : public AssignableSlider
    {
    public:
        static constexpr float pointerInner = 0.2f;
        static constexpr float pointerOuter = 0.86f;

        explicit StripKnob (StripField f) : field (f) {}

        void paint (juce::Graphics& g) override;

        StripField getField() const noexcept { return field; }
        float getArtScale() const noexcept { return artScale; }
        void setArtScale (float scale) noexcept { artScale = scale; }
        /** The drawn knob in the knob's coordinates: its bounds' centred square shrunk by the
            art scale. */
        juce::Rectangle<float> knobArea() const;

    private:
        StripField field;
        float artScale = 1.0f;
        KnobComponent::Art art;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripKnob)
    };

    /** The channel fader: draws only its cap. A press on the cap holds it where it is and a
        drag moves it with the mouse; a press on the track away from it jumps there. */
    class StripFader : public AssignableSlider
    {
    public:
        StripFader() = default;

        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        /** Where the cap is drawn at the current value, in the fader's coordinates. */
        juce::Rectangle<float> capBounds() const;

        float getCapHalfHeight() const noexcept { return capHalfHeight; }
        void setCapHalfHeight (float half) noexcept { capHalfHeight = half; }

    private:
        float capHalfHeight = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripFader)
    };

    /** One text the strip draws: a label, or a read-out in its box. */
    struct Caption
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;
        juce::Colour colour;
        bool readout = false;
    };

    /** A knob with the range, default and feel of its field on a look. */
    static std::unique_ptr<StripKnob> createKnob (StripField field, int look);
    /** The fader over 0..1 with a click on the track jumping there. */
    static std::unique_ptr<StripFader> createFader();

    MixerStripComponent();
    ~MixerStripComponent() override;

    /** Points the strip at a channel; a held control's pending edit is committed first. */
    void setTarget (int look, const MixerStripRef& ref);
    /** Shows new values without notifying anyone; controls the mouse holds keep theirs. */
    void setState (const StripState& state);
    void setDarkMode (bool dark);
    /** A pre-scaled picture from the desk that replaces the strip's own art. */
    void setBackgroundImage (const juce::Image& image);
    /** The desk slot (0..31, -1 none) that names the strip's assign targets. */
    void setDeskSlot (int slot);
    void setMidiAssignController (MidiAssignController* controller);
    void refreshAssignTargets();
    void refreshAssignLabels();
    bool isInteracting() const;

    Region hitTestControl (juce::Point<int> position) const;
    juce::Rectangle<float> regionBounds (Region region) const;

    /** A keyboard step of one control, reported as a whole gesture; false, changing nothing,
        for a held strip, direction 0 or a field without a control here. */
    bool nudge (StripField field, int direction, bool fine);
    void rebuildKnobs();

    int getLook() const noexcept { return look; }
    const MixerStripRef& getTarget() const noexcept { return ref; }
    const StripState& getState() const noexcept { return state; }
    bool isDarkMode() const noexcept { return darkMode; }
    const FaderLaw& currentLaw() const noexcept { return faderLawFor (look, darkMode); }

    MixerMeterComponent& getMeter() noexcept { return *meterComponent; }
    StripFader& getFader() noexcept { return *fader; }
    int getNumKnobs() const noexcept { return static_cast<int> (knobs.size()); }
    StripKnob* getKnob (int index) const noexcept;
    StripKnob* findKnob (StripField field) const noexcept;
    /** The assign hotspot of mute, solo, group minus, group plus or run/stop; null otherwise. */
    const MidiAssignHotspot* getHotspot (Region region) const noexcept;

    help::HelpTarget helpTargetAt (juce::Point<int> position) override;
    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Every text the strip shows now, with its font and place: the number, the name, the
        group or chain display, each knob's caption, and the read-outs of the controls held or
        pointed at (a knob's in place of its caption, the fader's above its cap). Empty before
        the assets are loaded or without a size. */
    std::vector<Caption> captions() const;

    /** The fitted-text rule: the text, shortened to a prefix and "..." until it fits the width. */
    static juce::String fitText (const juce::String& text, const juce::Font& font, float width);

    std::function<void (StripField, float)> onKnobGestureStart;
    std::function<void (StripField, float)> onKnobValue;
    std::function<void (StripField, float)> onKnobGestureEnd;
    std::function<void (float)> onFaderGestureStart;
    std::function<void (float)> onFaderValue;
    std::function<void (float)> onFaderGestureEnd;
    std::function<void()> onCommitPendingEdits;
    std::function<void (juce::Rectangle<int>)> onFxClicked;
    std::function<void (juce::Rectangle<int>)> onMeterClicked;
    std::function<void()> onRunStopClicked;
    std::function<void (int)> onGroupStep;
    std::function<void (juce::Rectangle<int>)> onGroupMenu;
    std::function<void()> onRenameClicked;
    std::function<void()> onMuteClicked;
    std::function<void()> onSoloClicked;

private:
    struct Hotspot
    {
        Region region;
        MidiAssignHotspot hotspot;
        juce::String label;
        int state = MidiAssignHotspot::unbound;
    };

    MidiAssignHotspot* hotspotFor (Region region);
    juce::Slider* controlFor (StripField field) const noexcept;
    juce::Rectangle<float> numberBounds() const;
    juce::Rectangle<float> knobCaptionBounds (const StripKnob& knob) const;
    juce::Rectangle<float> faderReadoutBounds (const juce::Font& font, const juce::String& text) const;
    juce::Font captionFont() const;
    void repaintReadout (const juce::Slider& control);
    void applyFaderDefault();
    void placeFaderAt (float gain);
    float faderGain() const;
    void dispatch (Region region);
    juce::Rectangle<int> screenRectOf (Region region) const;

    int look = padLook;
    MixerStripRef ref { MixerStripRef::pad, -1 };
    StripState state;
    juce::Image backgroundImage;
    ui::ScaledImageCache backgroundArt;
    bool darkMode = false;
    MidiAssignController* assignController = nullptr;
    std::array<Hotspot, 5> hotspots { { { mute, {}, {} }, { solo, {}, {} }, { groupMinus, {}, {} }, { groupPlus, {}, {} }, { runStop, {}, {} } } };
    bool clickConsumed = false;
    int deskSlot = -1;
    StripFaderLookAndFeel faderLookAndFeel;
    std::vector<std::unique_ptr<StripKnob>> knobs;
    std::unique_ptr<StripFader> fader;
    std::unique_ptr<MixerMeterComponent> meterComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerStripComponent)
};
} // namespace tulo
