#pragma once

#include "ui/face/ButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tulo
{
class EditHistory;
class SequencerModel;

/** The master control panel: the navigation keys (Tempo, Left, Right, Enter) and the numpad
    beside the LCD, and the pad functions it carries out for the rest of the face. Message
    thread. */
class MasterControlComponent : public juce::Component
{
public:
    enum NavButton
    {
        tempo = 0,
        left = 1,
        right = 2,
        enter = 3
    };

    static constexpr int numNavButtons = 4;
    static constexpr int numDigits = 10;

    MasterControlComponent (EditHistory& history, SequencerModel& sequencer);
    ~MasterControlComponent() override;

    ButtonComponent& getNavButton (int index) noexcept { return *navButtons[static_cast<size_t> (index)]; }
    ButtonComponent& getNumpadButton (int digit) noexcept { return *numpadButtons[static_cast<size_t> (digit)]; }

    /** True while the LCD is in an entry that a stray key must not interrupt. */
    bool isEntryActive() const noexcept { return entryActive; }
    void setEntryActive (bool active) noexcept { entryActive = active; }

    /** The digit pressed last and not yet let go by its key; -1 when none. */
    int getHeldDigit() const noexcept { return heldDigit; }
    /** Ends the hold of the digit when it is the one held; any other digit is ignored. */
    void numpadKeyReleased (int digit);

    /** Toggles the pad's mute as one undoable step "Mute Pad" or "Unmute Pad"; pads outside
        0..31 are ignored. */
    void toggleMute (int pad);

    void resized() override;

private:
    EditHistory& history;
    SequencerModel& sequencer;
    std::array<std::unique_ptr<ButtonComponent>, numNavButtons> navButtons;
    std::array<std::unique_ptr<ButtonComponent>, numDigits> numpadButtons;
    bool entryActive = false;
    int heldDigit = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterControlComponent)
};
} // namespace tulo
