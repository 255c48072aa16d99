#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace tulo
{
/** Tells every listener of a `juce::ListenerList`; a listener may remove itself or another
    while it is told. GCC 12 takes the list's iterator on the stack, which the list unhooks
    again when the call ends, for a dangling pointer; the warning is silenced here alone. */
template <typename List, typename Callback>
void callListeners (List& list, Callback&& callback)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    list.call (std::forward<Callback> (callback));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
} // namespace tulo
