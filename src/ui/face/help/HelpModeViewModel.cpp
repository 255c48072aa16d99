/*
 * Holds the help mode state and tells listeners about changes. Each setter stores the new values
 * before it notifies, so a callback that reads the model sees the new state, and a call that
 * changes nothing notifies nobody.
 */
#include "ui/face/help/HelpModeViewModel.h"

#include <algorithm>

namespace tulo::help
{
void HelpModeViewModel::addListener (Listener* listener)
{
    // Null and repeated listeners are ignored, so one removeListener call is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void HelpModeViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void HelpModeViewModel::notify (Call call)
{
    // A listener may remove itself or another one from its callback: walk a copy and skip
    // the ones gone meanwhile.
    const auto snapshot = listeners;
    // A listener added during the walk is first called at the next change.
    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            call (*listener);
}

void HelpModeViewModel::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;
    enabled = shouldBeEnabled;
    // Switching off drops the target first, so listeners hear currentTargetChanged before
    // helpModeChanged.
    if (! enabled && targetId.isNotEmpty())
    {
        targetId.clear();
        targetBounds = {};
        notify ([] (Listener& l)
                { l.currentTargetChanged(); });
    }
    notify ([this] (Listener& l)
            { l.helpModeChanged (enabled); });
}

void HelpModeViewModel::toggle()
{
    setEnabled (! enabled);
}

void HelpModeViewModel::setCurrentTarget (const juce::String& id, juce::Rectangle<int> bounds)
{
    // Without an id the bounds are dropped, so clearing twice with different bounds counts as no
    // change.
    const auto newBounds = id.isNotEmpty() ? bounds : juce::Rectangle<int>();
    if (id == targetId && newBounds == targetBounds)
        return;
    targetId = id;
    targetBounds = newBounds;
    notify ([] (Listener& l)
            { l.currentTargetChanged(); });
}
} // namespace tulo::help
