#pragma once

#include "state/BankSwitchListener.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <array>
#include <memory>

namespace tulo
{
class IPadManager;

/** The left of the face's bottom panel: the Bank key steps to the next of the four pad banks,
    and four lamps with their letters show the active one, whatever changed it. */
class BankSelectorComponent final : public juce::Component, public BankSwitchListener, public help::HelpTargetProvider
{
public:
    static constexpr int numLamps = 4;

    explicit BankSelectorComponent (IPadManager& padManager);
    ~BankSelectorComponent() override;

    /** The larger key and letters of the compact face; an unchanged value does nothing. */
    void setCompact (bool shouldBeCompact);
    /** The row layout of the narrow face; an unchanged value does nothing. */
    void setNarrow (bool shouldBeNarrow);
    bool isCompact() const noexcept { return compact; }
    bool isNarrow() const noexcept { return narrow; }

    /** Makes the Bank key assignable as the first positional button on the controller (null
        detaches it). */
    void setAssignController (MidiAssignController* controller);

    ButtonComponent& getBankButton() noexcept { return *bankButton; }
    LedIndicatorComponent& getLamp (int bank) noexcept { return *lamps[static_cast<size_t> (bank)]; }
    int getActiveBank() const noexcept { return activeBank; }

    /** The letter boxes the paint uses, in the current layout. */
    juce::Rectangle<int> letterBounds (int bank) const;
    float letterFontHeight() const noexcept;

    void bankSwitched (int bank) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshLamps();
    juce::Point<int> buttonSize() const noexcept;

    bool compact = false;
    bool narrow = false;
    IPadManager& padManager;
    int activeBank = 0;
    std::unique_ptr<ButtonComponent> bankButton;
    std::array<std::unique_ptr<LedIndicatorComponent>, numLamps> lamps;
    std::array<juce::String, numLamps> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankSelectorComponent)
};
} // namespace tulo
