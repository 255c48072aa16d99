/*
 * Drives the internal transport and the song mode for the song views. Opening a view records the
 * current mode, playing switches song mode on and marks the playback as the views' own, and
 * closing undoes both. A handover between views brackets the same open and close calls with a flag
 * and a saved copy of the state, so that they change nothing lasting.
 */
#include "ui/machine/SongViewPlayback.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/CompiledPlayback.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
void SongViewPlayback::rememberSongMode() { songModeBeforeSongView = processor.isSongMode(); }

void SongViewPlayback::togglePlay()
{
    auto& transport = processor.getAudioEngine().getInternalTransport();
    if (transport.playing.load())
    {
        // Song mode stays on after a stop here; stopSongViewPlayback brings the earlier mode back.
        songViewStartedPlayback = false;
        transport.playing.store (false);
        return;
    }
    songViewStartedPlayback = true;
    if (! processor.isSongMode())
        processor.setSongMode (true);
    // The playback is compiled after the mode change and before the transport starts, so the first
    // tick already runs on the song.
    processor.recompilePlayback();
    transport.positionQuarterNotes.store (0.0);
    transport.playing.store (true);
}

void SongViewPlayback::playFromStep (int step)
{
    auto& engine = processor.getAudioEngine();
    // Set even when the transport was already running, so closing the view stops that playback
    // too.
    songViewStartedPlayback = true;
    if (! processor.isSongMode())
        processor.setSongMode (true);
    processor.recompilePlayback();

    const auto tick = engine.getScheduler().stepStartTick (step);
    // The seek is requested before the transport starts; a negative tick becomes 0. While already
    // playing, the seek is all that happens to the transport.
    engine.getScheduler().requestSongSeek (tick > 0 ? tick : 0);

    auto& transport = engine.getInternalTransport();
    if (! transport.playing.load())
    {
        transport.positionQuarterNotes.store (0.0);
        transport.playing.store (true);
    }
}

void SongViewPlayback::stopSongViewPlayback()
{
    // In a handover the closing view still calls this; returning early keeps the song playing.
    if (songViewSwitching)
        return;
    auto& transport = processor.getAudioEngine().getInternalTransport();
    // Playback that was running before the view opened, and was not taken over by it, goes on.
    if (songViewStartedPlayback && transport.playing.load())
        transport.playing.store (false);
    songViewStartedPlayback = false;
    if (processor.isSongMode() != songModeBeforeSongView)
    {
        processor.setSongMode (songModeBeforeSongView);
        processor.recompilePlayback();
    }
}

void SongViewPlayback::switchSongView (const std::function<void()>& open)
{
    // All three are saved because opening the other view can record the mode again, by then song
    // mode, which would replace the one to go back to. Restoring the earlier switching flag,
    // rather than false, keeps a nested call correct.
    const auto modeBefore = songModeBeforeSongView;
    const auto started = songViewStartedPlayback;
    const auto switching = songViewSwitching;
    songViewSwitching = true;

    // Put back also when opening throws, so a later close still restores the mode.
    const auto restore = [&]
    {
        songModeBeforeSongView = modeBefore;
        songViewStartedPlayback = started;
        songViewSwitching = switching;
    };
    try
    {
        open();
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
}

bool SongViewPlayback::songTimeOf (const CompiledPlayback* song, juce::int64 tick, double& elapsed, double& total)
{
    if (song == nullptr || song->songSteps.empty())
        return false;
    // A ppq below 1 counts as 1, so the division below stays finite.
    const auto ticksPerQuarter = static_cast<double> (std::max (1, song->ppq));
    elapsed = 0.0;
    total = 0.0;
    for (const auto& step : song->songSteps)
    {
        // A step without a usable length or tempo adds to neither time.
        if (step.lengthTicks <= 0 || ! std::isfinite (step.bpm) || step.bpm <= 0.0)
            continue;
        // At 120 bpm and 96 ppq a tick lasts 60 / 11520 s, so 384 ticks repeated twice span 768
        // ticks, or 4 s.
        const auto secondsPerTick = 60.0 / (step.bpm * ticksPerQuarter);
        const auto span = static_cast<juce::int64> (step.lengthTicks * std::max (1, step.repeats));
        total += static_cast<double> (span) * secondsPerTick;
        // A step already passed counts with its full span, the current one up to the tick: 384
        // ticks into that 768 tick span adds 2 s.
        if (step.startTick < tick)
            elapsed += static_cast<double> (std::min (tick - static_cast<juce::int64> (step.startTick), span)) * secondsPerTick;
    }
    return true;
}
} // namespace tulo
