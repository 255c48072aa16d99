#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Told when a pad's sample id changes (empty after a clear); always on the message thread,
    after the change. */
class SampleAssignmentListener
{
public:
    virtual ~SampleAssignmentListener() = default;
    virtual void sampleAssigned (int pad, const juce::String& sampleId) = 0;
};
} // namespace tulo
