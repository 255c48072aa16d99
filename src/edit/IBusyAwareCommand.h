#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** A command that cannot go either way while something it moves is busy (a pad still
    loading). The history asks before it undoes or redoes the command's step and refuses the
    step as a whole, so that no failed command empties the history. */
class IBusyAwareCommand
{
public:
    virtual ~IBusyAwareCommand() = default;

    /** Empty when the command can be undone or redone now; otherwise the message to show. */
    virtual juce::String busyReason() const = 0;
};
} // namespace tulo
