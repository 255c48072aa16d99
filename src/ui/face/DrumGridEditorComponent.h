#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** The drum grid editor view, which covers the face while it is open. Message thread. */
class DrumGridEditorComponent : public juce::Component
{
public:
    /** runStop starts the transport when it stands and stops it when it runs. */
    explicit DrumGridEditorComponent (std::function<void()> runStop);
    ~DrumGridEditorComponent() override;

    /** The grid's own Run/Stop. */
    void runStopPressed();

private:
    std::function<void()> runStop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumGridEditorComponent)
};
} // namespace tulo
