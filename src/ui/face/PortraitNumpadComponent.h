#pragma once

#include "ui/face/SectionTitle.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tulo
{
/** The keypad of the narrow layout: a rounded panel titled "Numpad" that shows the master
    control panel's ten keypad buttons, borrowed without ownership, in a 3 × 4 grid with
    "No", "0" and "Yes" in the bottom row; a cross in the top-right corner closes it. */
class PortraitNumpadComponent final : public juce::Component, public help::HelpTargetProvider
{
public:
    static constexpr int numKeys = 10;
    static constexpr int numPositions = 12;
    static constexpr int keySize = 48;

    PortraitNumpadComponent();

    /** Shows the key of digit 0..9 in its cell; a null key or another digit does nothing. */
    void setKeyButton (int digit, juce::Component* key);
    juce::Component* getKeyButton (int digit) const noexcept;

    /** For width w: the strip of grid position 0..11 that carries its label. */
    static juce::Rectangle<int> labelStrip (int width, int position);
    /** For width w: where the key of grid position 0..11 sits. */
    static juce::Rectangle<int> keyBounds (int width, int position);
    /** The grid position of digit 0..9. */
    static int positionOfDigit (int digit) noexcept;
    juce::Rectangle<int> closeArea() const noexcept;

    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    const SectionTitle& getTitle() const noexcept { return title; }

private:
    SectionTitle title { "Numpad" };
    std::array<juce::Component*, numKeys> keys {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortraitNumpadComponent)
};
} // namespace tulo
