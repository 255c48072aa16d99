#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace tulo
{
/** What the machine face asks of the processor beyond the services it hands on: the
    transport verbs, song mode, checkpoints, the SP-1200 memory allowance and the hooks the
    face installs. Each hook has one owner at a time, named by a token (the owner's address):
    the newest installer holds it and the one before gets it back when it goes, as with the
    keyboard hook, since a host may keep two editors open for a moment. An owner takes its
    hook back with empty functions. Message thread. */
class IFaceHost
{
public:
    /** Told after the swing setter changed the active segment's swing and recompiled. */
    class SwingListener
    {
    public:
        virtual ~SwingListener() = default;
        virtual void swingChanged() = 0;
    };

    virtual ~IFaceHost() = default;

    /** Run/Stop: stops the recorder or the pads when running, else arms playback; the
        stop-all query answering true stops all instead. */
    virtual void toggleRunStop() = 0;
    /** Ends a recording pass, stops the internal transport at 0 and cuts every pad. */
    virtual void stopAll() = 0;

    virtual bool isSongMode() const = 0;
    virtual void setSongMode (bool on) = 0;

    /** A checkpoint of the project before a destructive edit; empty off the message thread
        or while the document is busy. */
    virtual std::optional<int> captureCheckpoint (const juce::String& label) = 0;
    /** The SP-1200 sample-memory allowance of the pad's region, in engine samples. */
    virtual int regionAllowanceEngineSamples (int pad) const = 0;

    /** The face top's: true while Run/Stop should stop all rather than toggle. */
    virtual void setStopAllModifierQuery (const void* owner, std::function<bool()> query) = 0;
    /** The face bottom's: how every other input presses Rec/Edit and reads its lamp. */
    virtual void setRecEditHandlers (const void* owner, std::function<void()> action, std::function<bool()> litQuery) = 0;

    /** A listener removes itself before it goes. */
    virtual void addSwingListener (SwingListener* listener) = 0;
    virtual void removeSwingListener (SwingListener* listener) = 0;
};
} // namespace tulo
