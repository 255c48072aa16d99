#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo::help
{
/** Whether help mode is on and which target the pointer rests on. The machine view owns the
    one instance; the help overlay and every help button listen to it. Message thread. */
class HelpModeViewModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void helpModeChanged (bool enabled) = 0;
        virtual void currentTargetChanged() {}
    };

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    bool isEnabled() const noexcept { return enabled; }
    void setEnabled (bool shouldBeEnabled);
    void toggle();

    const juce::String& currentTargetId() const noexcept { return targetId; }
    juce::Rectangle<int> currentTargetBounds() const noexcept { return targetBounds; }
    void setCurrentTarget (const juce::String& id, juce::Rectangle<int> bounds);

private:
    bool enabled = false;
    juce::String targetId;
    juce::Rectangle<int> targetBounds;
    template <typename Call>
    void notify (Call call);

    std::vector<Listener*> listeners; // in order of adding; no lock, message thread
};
} // namespace tulo::help
