/*
 * Passes incoming files to the registered handler on the message thread and cleans up the
 * temporary folders made for them. With a handler present, deliver posts a message; without one it
 * parks the path in a single pending slot, which setFileHandler empties again. The shared state
 * sits in one static record behind a lock, and callbacks are copied out under the lock and called
 * outside it. A copy's life ends in discard, which removes its folder and queues the callback
 * given to deliver.
 */
#include "ui/machine/IncomingFiles.h"

#include <juce_events/juce_events.h>

#include <map>
#include <utility>
#include <vector>

namespace incomingFiles
{
namespace
{
    constexpr const char* folderPrefix = "tulo-incoming-";

    /** A folder this hand-off made: the file its copy was made of (empty for a bare folder). */
    using Made = std::map<juce::String, juce::String>;

    struct Slots
    {
        juce::CriticalSection lock;
        FileHandler handler;
        // Compared by address in unregister, never dereferenced.
        const void* owner = nullptr;
        AcceptTest test;
        const void* testToken = nullptr;
        FailureReporter reporter;
        // Room for one path: a newer one takes the place of the one waiting.
        juce::String pending;
        Made made;
        std::map<juce::String, std::function<void()>> afterwards;
    };

    Slots& slots()
    {
        static Slots instance;
        return instance;
    }

    void postToHandler (const juce::File& file);

    /** Takes the record of the folder the file lies in, with what waits for the file's end;
        false when the hand-off did not make that folder. Under the lock. */
    bool takeRecord (const juce::File& file, std::function<void()>& waiting)
    {
        // The callback is found by the file's path, the record by its parent folder's. `waiting`
        // can therefore be filled even when the result is false, as for a file delivered straight
        // from a user's folder.
        auto& s = slots();
        if (const auto it = s.afterwards.find (file.getFullPathName()); it != s.afterwards.end())
        {
            waiting = std::move (it->second);
            s.afterwards.erase (it);
        }
        // Erasing the record means that a second discard of the same file deletes nothing.
        return s.made.erase (file.getParentDirectory().getFullPathName()) > 0;
    }

    void removeFolder (const juce::File& folder)
    {
        // A symbolic link is left alone, so the recursive delete never starts from one.
        if (folder.isDirectory() && ! folder.isSymbolicLink())
            folder.deleteRecursively();
    }

    void runLater (std::function<void()> waiting)
    {
        // Queued for the message thread, so the callback does not run inside discard, whichever
        // thread called it.
        if (waiting)
            juce::MessageManager::callAsync (std::move (waiting));
    }

    /** Makes the pending path `path`; the one it replaces, a copy of ours, goes. */
    void replacePending (const juce::String& path)
    {
        juce::String replaced;
        {
            const juce::ScopedLock sl (slots().lock);
            replaced = std::exchange (slots().pending, path);
        }
        // Parking the same path twice must not delete the file that is still waiting, hence the
        // comparison.
        if (replaced.isNotEmpty() && replaced != path)
            discard (juce::File (replaced));
    }
} // namespace

/** One file handed in, delivered on the message thread. When its handler went before the
    message arrived, the file waits as the pending one for the next handler. */
class IncomingFileMessage final : public juce::Message
{
public:
    explicit IncomingFileMessage (juce::String filePath)
        : path (std::move (filePath))
    {
    }

    void messageCallback() override
    {
        FileHandler handler;
        {
            const juce::ScopedLock sl (slots().lock);
            handler = slots().handler;
        }
        if (! handler)
        {
            replacePending (path);
            return;
        }
        handler (juce::File (path));
    }

    const juce::String path;
};

namespace
{
    void postToHandler (const juce::File& file)
    {
        (new IncomingFileMessage (file.getFullPathName()))->post();
    }
} // namespace

void setFileHandler (FileHandler handler, const void* owner)
{
    juce::String taken;
    {
        const juce::ScopedLock sl (slots().lock);
        slots().handler = std::move (handler);
        slots().owner = owner;
        // Takes the parked path under the same lock that installs the handler, so it is posted
        // only once. If the new handler is empty, the message finds none and parks the path again.
        std::swap (taken, slots().pending);
    }
    if (taken.isNotEmpty())
        postToHandler (juce::File (taken));
}

void setAcceptTest (AcceptTest test, const void* ownerToken)
{
    const juce::ScopedLock sl (slots().lock);
    slots().test = std::move (test);
    slots().testToken = ownerToken;
}

void setFailureReporter (FailureReporter reporter)
{
    const juce::ScopedLock sl (slots().lock);
    slots().reporter = std::move (reporter);
}

void unregister (const void* owner)
{
    // Moved out so that captured state is released outside the lock.
    FileHandler oldHandler;
    FailureReporter oldReporter;
    AcceptTest oldTest;
    // Declared after the three locals and so destroyed before them: the lock is released first.
    // Moving it above them would undo that.
    const juce::ScopedLock sl (slots().lock);
    auto& s = slots();
    // An owner that has since been replaced must not remove its successor's registration.
    if (owner == nullptr || s.owner != owner)
        return;
    oldHandler = std::move (s.handler);
    oldReporter = std::move (s.reporter);
    s.handler = nullptr;
    s.reporter = nullptr;
    s.owner = nullptr;
    // The test carries its own token, so one set under another token stays in place.
    if (s.testToken == owner)
    {
        oldTest = std::move (s.test);
        s.test = nullptr;
        s.testToken = nullptr;
    }
}

void deliver (const juce::File& file, std::function<void()> afterwards)
{
    const auto path = file.getFullPathName();
    bool handled = false;
    {
        const juce::ScopedLock sl (slots().lock);
        // Stored before the file is posted or parked, so that a handler which discards the file at
        // once still finds the callback.
        if (afterwards)
            slots().afterwards[path] = std::move (afterwards);
        handled = static_cast<bool> (slots().handler);
    }
    if (handled)
        postToHandler (file);
    else
        replacePending (path);
}

bool accepts (const juce::String& path)
{
    AcceptTest test;
    {
        const juce::ScopedLock sl (slots().lock);
        test = slots().test;
    }
    // With no test registered, no path is accepted.
    return test && test (path);
}

void reportFailure (const juce::String& path)
{
    FailureReporter reporter;
    {
        const juce::ScopedLock sl (slots().lock);
        reporter = slots().reporter;
    }
    if (reporter)
        reporter (path);
}

juce::String pendingPath()
{
    const juce::ScopedLock sl (slots().lock);
    return slots().pending;
}

juce::File makeIncomingFolder()
{
    // The random part gives each file a folder of its own, so two incoming files of the same name
    // do not collide.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folderPrefix + juce::Uuid().toString());
    if (! folder.createDirectory())
        return {};
    const juce::ScopedLock sl (slots().lock);
    slots().made[folder.getFullPathName()] = {};
    return folder;
}

juce::File makeIncomingCopy (const juce::File& original)
{
    if (! original.existsAsFile())
        return {};
    const auto folder = makeIncomingFolder();
    if (folder == juce::File())
        return {};
    const auto copy = folder.getChildFile (original.getFileName());
    if (! original.copyFileTo (copy))
    {
        // The folder is already recorded at this point, so discarding the failed copy removes it
        // with whatever was written.
        discard (copy);
        return {};
    }
    const juce::ScopedLock sl (slots().lock);
    slots().made[folder.getFullPathName()] = original.getFullPathName();
    return copy;
}

juce::File originalOf (const juce::File& copy)
{
    const juce::ScopedLock sl (slots().lock);
    const auto& made = slots().made;
    const auto it = made.find (copy.getParentDirectory().getFullPathName());
    // The name has to match too, since other files may lie in the folder. For a copy of
    // "/a/kick.wav", the folder's "kick.wav" gives the original back, while "kick.txt" beside it
    // gives an empty file.
    return it != made.end() && it->second.isNotEmpty() && copy.getFileName() == juce::File (it->second).getFileName() ? juce::File (it->second)
                                                                                                                      : juce::File();
}

void discard (const juce::File& file)
{
    // Only a folder this hand-off made and recorded goes: a user's folder that happens to
    // carry the same prefix is never touched, whatever its place.
    if (file == juce::File())
        return;
    std::function<void()> waiting;
    bool ours = false;
    {
        const juce::ScopedLock sl (slots().lock);
        ours = takeRecord (file, waiting);
    }
    if (ours)
        removeFolder (file.getParentDirectory());
    // Comes after the folder's removal, and also for a file whose folder was not recorded.
    runLater (std::move (waiting));
}

void discardAll()
{
    Made made;
    {
        const juce::ScopedLock sl (slots().lock);
        auto& s = slots();
        s.pending.clear();
        // The waiting callbacks are dropped here without being run, unlike in discard.
        s.afterwards.clear();
        std::swap (made, s.made);
    }
    // Works on the list swapped out above, so the lock is not held during the deletions.
    for (const auto& [folder, original] : made)
        removeFolder (juce::File (folder));
}
} // namespace incomingFiles
