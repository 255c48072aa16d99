#pragma once

#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/OneShotTimer.h"
#include "ui/face/PreparedText.h"
#include "ui/face/ShadowCache.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The image set and shape of a face button. */
enum class ButtonType
{
    button = 0,
    redButton = 1,
    pad = 2
};

/** The push button of the machine face: a photographed key that looks pressed while held or
    flashed, casts a cached shadow away from the face's light and carries the MIDI-assign
    behaviour. It knows nothing of what it triggers: a click, a computer key (pressFromKey) and
    a MIDI action (setPressed) end in the same press, so the key lights, repeats and reports
    its release the same way whatever held it. Message thread. */
class ButtonComponent : public juce::Component, public MidiAssignController::Listener
{
public:
    using LongPressTimer = ui::OneShotTimer;

    /** Calls its callback on every tick, without stopping. */
    class AutoRepeatTimer : public juce::Timer
    {
    public:
        explicit AutoRepeatTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}
        void timerCallback() override
        {
            if (callback)
                callback();
        }

    private:
        std::function<void()> callback;
    };

    static constexpr int longPressMs = 500;
    static constexpr int defaultRepeatDelayMs = 400;
    static constexpr int defaultRepeatIntervalMs = 60;
    static constexpr int flashMs = 90;
    static constexpr float captionHeight = 14.72f;
    static constexpr int dragCancelPixels = 10;

    explicit ButtonComponent (ButtonType type);
    ~ButtonComponent() override;

    /** Called at the press and on every auto-repeat. */
    std::function<void()> onPress;
    /** Called at every release, however the press ended. */
    std::function<void()> onRelease;
    /** When set, a right click or a finger held 500 ms calls this instead of onPress. */
    std::function<void()> onLongPress;

    void setAutoRepeat (bool enabled);
    void beginAutoRepeat();

    /** Holds or releases the button as a key or a MIDI binding does. Down with notify presses
        (onPress, auto-repeat); down without notify only lights it; up always calls onRelease.
        Nothing when the button is already in that state. */
    void setPressed (bool down, bool notify);
    /** The computer key's press and release: the same as setPressed with notify. */
    void pressFromKey() { setPressed (true, true); }
    void releaseFromKey() { setPressed (false, true); }

    /** Shows the pressed look for the duration, restarting it when already flashing. */
    void flashPressed (int durationMs = flashMs);

    /** Repaints the button and the glow margin around it in its parent. */
    void repaintWithGlow();

    void setIcon (juce::Image newIcon);
    /** An icon asked of its accessor as the button paints, so a button that is never shown
        never decodes it. */
    using IconSource = const juce::Image& (*) ();
    void setIcon (IconSource source);
    void setMidiAssignTarget (MidiAssignController* controller, ControlAddress target);
    void refreshAssignLabel();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setUseSkinTint (bool shouldUse);

    bool isPressed() const noexcept { return pressed; }
    bool isFlashing() const noexcept { return flashing; }
    bool isRepeating() const noexcept { return repeating; }
    bool isLongPressArmed() const noexcept { return longPressArmed; }
    ButtonType getType() const noexcept { return type; }
    const juce::String& getAssignLabel() const noexcept { return assignLabel; }
    int getAssignState() const noexcept { return assignState; }

    /** The timers, so their ticks can be played without waiting. */
    juce::Timer* getAutoRepeatTimer() noexcept { return autoRepeatTimer.get(); }
    LongPressTimer& getLongPressTimer() noexcept { return longPressTimer; }
    LongPressTimer* getFlashTimer() noexcept { return flashTimer.get(); }

    /** Owners set the key code, style and enabled flag of the hover badge. */
    ShortcutHintBadge hint;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

private:
    struct Images
    {
        const juce::Image* normal = nullptr;
        const juce::Image* down = nullptr;
    };
    Images images() const;
    void longPressTick();
    void fireLongPress();
    void autoRepeatTick();
    void stopAutoRepeat();
    void paintShadow (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

    ButtonType type;
    MidiAssignHotspot hotspot;
    juce::String assignLabel;
    int assignState = 0;

    std::unique_ptr<AutoRepeatTimer> autoRepeatTimer;
    bool autoRepeatEnabled = false;
    bool repeating = false;
    int autoRepeatDelayMs = defaultRepeatDelayMs;
    int autoRepeatIntervalMs = defaultRepeatIntervalMs;

    LongPressTimer longPressTimer;
    bool longPressArmed = false;
    bool longPressFired = false;

    bool useSkinTint = true;
    bool pressed = false;
    bool flashing = false;
    std::unique_ptr<LongPressTimer> flashTimer;

    juce::String text;
    juce::Image icon;
    IconSource iconSource = nullptr;
    juce::Rectangle<float> imageArea;
    ui::ShadowCache shadow;
    ui::PreparedText caption;
    // One scaled copy per look, so pressing a key never resamples its photograph.
    ui::ScaledImageCache scaledImage, scaledPressedImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonComponent)
};
} // namespace tulo
