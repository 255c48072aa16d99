#include "ui/machine/SongViewPlayback.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"

namespace tulo
{
void SongViewPlayback::rememberSongMode() { songModeBeforeSongView = processor.isSongMode(); }

void SongViewPlayback::togglePlay()
{
    auto& transport = processor.getAudioEngine().getInternalTransport();
    if (transport.playing.load())
    {
        songViewStartedPlayback = false;
        transport.playing.store (false);
        return;
    }
    songViewStartedPlayback = true;
    if (! processor.isSongMode())
        processor.setSongMode (true);
    processor.recompilePlayback();
    transport.positionQuarterNotes.store (0.0);
    transport.playing.store (true);
}

void SongViewPlayback::playFromStep (int step)
{
    auto& engine = processor.getAudioEngine();
    songViewStartedPlayback = true;
    if (! processor.isSongMode())
        processor.setSongMode (true);
    processor.recompilePlayback();

    const auto tick = engine.getScheduler().stepStartTick (step);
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
    if (songViewSwitching)
        return;
    auto& transport = processor.getAudioEngine().getInternalTransport();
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
} // namespace tulo
