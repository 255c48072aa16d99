#pragma once

#include "ui/face/help/HelpModeViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::help
{
/** The round "Help" button of a view's top bar: switches help mode on and off and shows its
    state. Every instance mirrors the one model it is attached to; its owner places it. */
class HelpToggleButton : public juce::Button, private HelpModeViewModel::Listener
{
public:
    HelpToggleButton();
    ~HelpToggleButton() override;

    /** Attaches the model to show and switch; null detaches. */
    void setHelpModeViewModel (HelpModeViewModel* newModel);

private:
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void helpModeChanged (bool enabled) override;

    HelpModeViewModel* model = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpToggleButton)
};
} // namespace tulo::help
