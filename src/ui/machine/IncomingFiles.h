#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The process-wide meeting point for files handed to the program from outside the machine
    view: one handler that opens them (with the view that owns it), one test of the kinds the
    view takes, one reporter for a file that cannot be opened, and a path kept until a handler
    exists. The slots are guarded by one lock; handlers run on the message thread. */
namespace incomingFiles
{
using FileHandler = std::function<void (const juce::File&)>;
using AcceptTest = std::function<bool (const juce::String& path)>;
using FailureReporter = std::function<void (const juce::String& path)>;

/** Replaces the handler; a pending path is taken out and delivered by one posted message
    (pending again when no handler is registered by then). */
void setFileHandler (FileHandler handler, const void* owner);
void setAcceptTest (AcceptTest test, const void* ownerToken);
void setFailureReporter (FailureReporter reporter);
/** Clears the slots the view owns; a view registered later keeps its own. */
void unregister (const void* owner);

/** Hands a file in: to the handler on a later turn of the message loop, or kept pending
    until one registers. Any thread. */
void deliver (const juce::File& file);
/** False without a test. */
bool accepts (const juce::String& path);
void reportFailure (const juce::String& path);
juce::String pendingPath();

/** A folder in the temporary folder, named "tulo-incoming-" and an id, for a copy of a file
    handed in; empty when it cannot be made. */
juce::File makeIncomingFolder();
/** Deletes the copy's folder when the file lies in one that `makeIncomingFolder` made;
    any other file is left alone. */
void discard (const juce::File& file);
} // namespace incomingFiles
