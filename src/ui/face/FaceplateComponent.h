#pragma once

#include "ui/face/FaceBottomComponent.h"
#include "ui/face/FaceTopComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

namespace tulo
{
/** The machine's face: its upper and lower panels. Message thread. */
class FaceplateComponent : public juce::Component
{
public:
    explicit FaceplateComponent (PluginProcessor& processor);
    ~FaceplateComponent() override;

    FaceTopComponent& getTop() noexcept { return top; }
    FaceBottomComponent& getBottom() noexcept { return bottom; }

    void resized() override;

private:
    FaceTopComponent top;
    FaceBottomComponent bottom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateComponent)
};
} // namespace tulo
