#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** The turntable deck view, which covers the face while it is open. Message thread. */
class TurntableComponent : public juce::Component
{
public:
    TurntableComponent();
    ~TurntableComponent() override;

    /** Starts the deck when it stands, stops it when it turns. */
    void toggleEngaged();
    bool isEngaged() const noexcept { return engaged; }

    /** Told of every start and stop. */
    std::function<void (bool engaged)> onEngagedChanged;

private:
    bool engaged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableComponent)
};
} // namespace tulo
