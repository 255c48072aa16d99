#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** Tells its owner of every press of the pointer on a component or on anything inside it,
    after the part pressed has taken the press. Message thread. */
class FacePressWatch final : private juce::MouseListener
{
public:
    FacePressWatch (juce::Component& watched, std::function<void()> onPress);
    ~FacePressWatch() override;

private:
    void mouseDown (const juce::MouseEvent& event) override;

    juce::Component& watched;
    std::function<void()> pressed;

    JUCE_DECLARE_NON_COPYABLE (FacePressWatch)
};
} // namespace tulo
