#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The process-wide meeting point for files handed to the program from outside the machine
    view: one handler that opens them (with the view that owns it), one test of the kinds the
    view takes, one reporter for a file that cannot be opened, and a path kept until a handler
    exists. The hand-off keeps a record of the copies it made, and only those are ever deleted.
    The slots are guarded by one lock; handlers run on the message thread. */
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
    until one registers; a copy pending before it is discarded. `afterwards`, when given,
    runs on the message thread once the file is discarded, that is once its open has ended
    (opened, refused or declined). Any thread. */
void deliver (const juce::File& file, std::function<void()> afterwards = {});
/** False without a test. */
bool accepts (const juce::String& path);
void reportFailure (const juce::String& path);
juce::String pendingPath();

/** A folder in the temporary folder, named "tulo-incoming-" and an id, for a copy of a file
    handed in, and recorded as the hand-off's own; empty when it cannot be made. */
juce::File makeIncomingFolder();
/** A copy of the file in a folder of its own (see `makeIncomingFolder`), keeping its name;
    empty when the file cannot be read or copied. */
juce::File makeIncomingCopy (const juce::File& original);
/** The file a copy was made of by `makeIncomingCopy`; empty for any other file. */
juce::File originalOf (const juce::File& copy);
/** Deletes the copy's folder when the file lies in a folder this hand-off made and has not
    deleted yet; any other file is left alone. */
void discard (const juce::File& file);
/** Discards the pending path and every copy still recorded: the program is ending. */
void discardAll();
} // namespace incomingFiles
