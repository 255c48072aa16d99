#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tulo
{
/** The process's one pool for background engine jobs, with threads named "Pool", one per
    logical processor. Created on first use; it lives while anyone holds it, and the next
    caller after the last owner let go gets a fresh one. Any thread. */
std::shared_ptr<juce::ThreadPool> sharedThreadPool();
} // namespace tulo
