#pragma once

#include "ui/face/BankSelectorComponent.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/PadGridComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

namespace tulo
{
/** The face's lower panel: the bank selector, the pad grid and the Tap/Repeat, Run/Stop and
    Rec/Edit buttons. Message thread. */
class FaceBottomComponent : public juce::Component
{
public:
    explicit FaceBottomComponent (PluginProcessor& processor);
    ~FaceBottomComponent() override;

    BankSelectorComponent& getBankSelector() noexcept { return bankSelector; }
    ButtonComponent& getTapRepeatButton() noexcept { return tapRepeatButton; }
    ButtonComponent& getRunStopButton() noexcept { return runStopButton; }
    ButtonComponent& getRecEditButton() noexcept { return recEditButton; }

    PadGridComponent& getPadGrid() noexcept { return padGrid; }

    void resized() override;

private:
    PluginProcessor& processor;
    BankSelectorComponent bankSelector;
    ButtonComponent tapRepeatButton { ButtonType::button };
    ButtonComponent runStopButton { ButtonType::button };
    ButtonComponent recEditButton { ButtonType::redButton };
    PadGridComponent padGrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceBottomComponent)
};
} // namespace tulo
