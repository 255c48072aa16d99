#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class LCDDisplayComponent;

namespace tulo
{
class ButtonComponent;
class KnobComponent;
class SectionTitle;

/** The master control's three layouts, normal, compact and portrait (narrow), and what the
    panel paints itself: the key captions, the knob captions and the blue rule. Message
    thread. */
class MasterControlLayout
{
public:
    static constexpr int numDigits = 10;
    static constexpr int numKnobs = 2;

    /** The panel and the children it places. */
    struct Children
    {
        juce::Component& panel;
        SectionTitle& title;
        LCDDisplayComponent& lcd;
        const std::array<std::unique_ptr<ButtonComponent>, LcdNavKeys::count>& navButtons;
        const std::array<std::unique_ptr<ButtonComponent>, numDigits>& numpadButtons;
        const std::array<std::unique_ptr<KnobComponent>, numKnobs>& knobs;
        juce::ImageButton& settingsButton;
        juce::ImageButton& undoButton;
        juce::ImageButton& redoButton;
    };

    explicit MasterControlLayout (Children children);

    void setCompactLayout (bool compact);
    /** The narrow face has no room for the keypad beside the LCD: a tap on the glass opens it. */
    void setNarrowLayout (bool narrow);
    void setNarrowKnobSize (int size);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }
    int getNarrowKnobSize() const noexcept { return narrowKnobSize; }
    /** Opens or closes the keypad overlay; in the narrow layout a tap on the LCD calls it. */
    void setOnLcdTapped (std::function<void()> callback) { onLcdTapped = std::move (callback); }

    /** Places the children in the panel's bounds. */
    void layOut();
    void paint (juce::Graphics& g);

private:
    Children children;
    std::function<void()> onLcdTapped;
    bool compactLayout = false;
    bool narrowLayout = false;
    int narrowKnobSize = 50;
    // The layout's parts, kept for painting.
    juce::Rectangle<int> navRow, knobArea, keypadArea;
    float captionHeight = 14.72f;
};
} // namespace tulo
