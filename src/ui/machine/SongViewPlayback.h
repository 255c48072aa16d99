#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class PluginProcessor;

namespace tulo
{
struct CompiledPlayback;

/** Song playback from the song views: playing forces song mode, and closing the last song
    view stops what it started and restores the mode it found; handing over from one song
    view to the other keeps both. Message thread. */
class SongViewPlayback final
{
public:
    explicit SongViewPlayback (PluginProcessor& owner) : processor (owner) {}

    /** A song view opens: the mode to restore once it closes. */
    void rememberSongMode();
    /** Starts the song from its top, or stops it while it plays. */
    void togglePlay();
    /** Plays the song from the step, starting the transport when it is stopped. */
    void playFromStep (int step);
    /** A song view closed: nothing while handing over to the other. */
    void stopSongViewPlayback();
    /** Runs `open`, which opens the other song view, keeping the playback and the mode to
        restore. */
    void switchSongView (const std::function<void()>& open);

    /** Seconds into and of the compiled song at `tick`; false (outputs untouched) without one. */
    static bool songTimeOf (const CompiledPlayback* song, juce::int64 tick, double& elapsed, double& total);

private:
    PluginProcessor& processor;
    bool songModeBeforeSongView = false;
    bool songViewSwitching = false;
    bool songViewStartedPlayback = false;

    JUCE_DECLARE_NON_COPYABLE (SongViewPlayback)
};
} // namespace tulo
