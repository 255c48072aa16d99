#include "ui/machine/IncomingFiles.h"

#include <juce_events/juce_events.h>

namespace incomingFiles
{
namespace
{
    constexpr const char* folderPrefix = "tulo-incoming-";

    struct Slots
    {
        juce::CriticalSection lock;
        FileHandler handler;
        const void* owner = nullptr;
        AcceptTest test;
        const void* testToken = nullptr;
        FailureReporter reporter;
        juce::String pending;
    };

    Slots& slots()
    {
        static Slots instance;
        return instance;
    }

    void postToHandler (const juce::File& file);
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
            if (! handler)
            {
                slots().pending = path;
                return;
            }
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
    const juce::ScopedLock sl (slots().lock);
    auto& s = slots();
    if (owner == nullptr || s.owner != owner)
        return;
    oldHandler = std::move (s.handler);
    oldReporter = std::move (s.reporter);
    s.handler = nullptr;
    s.reporter = nullptr;
    s.owner = nullptr;
    if (s.testToken == owner)
    {
        oldTest = std::move (s.test);
        s.test = nullptr;
        s.testToken = nullptr;
    }
}

void deliver (const juce::File& file)
{
    {
        const juce::ScopedLock sl (slots().lock);
        if (! slots().handler)
        {
            slots().pending = file.getFullPathName();
            return;
        }
    }
    postToHandler (file);
}

bool accepts (const juce::String& path)
{
    AcceptTest test;
    {
        const juce::ScopedLock sl (slots().lock);
        test = slots().test;
    }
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
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folderPrefix + juce::Uuid().toString());
    return folder.createDirectory() ? folder : juce::File();
}

void discard (const juce::File& file)
{
    // Only a copy we made ourselves goes: a user's own folder that happens to carry the
    // prefix, or one outside the temporary folder, is never deleted.
    const auto folder = file.getParentDirectory();
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    if (file == juce::File() || ! folder.getFileName().startsWith (folderPrefix) || folder.getParentDirectory() != temporary)
        return;
    if (folder.isDirectory() && ! folder.isSymbolicLink())
        folder.deleteRecursively();
}
} // namespace incomingFiles
