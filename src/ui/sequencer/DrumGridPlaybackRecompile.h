#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tulo
{
/** Compiles the playback again once per turn of the message loop while a drag edits the hits:
    a drag sends many mouse events between two frames, and the playback needs only the last
    state. The gesture's end asks for the pending compile at once, so the playback after the
    drag is the one a compile per event would have left. Message thread only. */
class DrumGridPlaybackRecompile : private juce::AsyncUpdater
{
public:
    explicit DrumGridPlaybackRecompile (std::function<void()> compile);
    ~DrumGridPlaybackRecompile() override;

    /** Compiles at the next turn of the message loop, once however often it is asked. */
    void request();
    /** Compiles now when a request waits; nothing otherwise. */
    void flush();
    bool isPending() const { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override;

    std::function<void()> compile;
};
} // namespace tulo
