#pragma once

#include "midi/SurfaceModeSources.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What the machine's main screen is set to: song or segment mode, the current segment, the
    current song and the tempo. Also the screen-mode source the control-surface binder listens
    to. Message thread only; listeners are called synchronously from the setters. */
class ScreenModeManager final : public tulo::ScreenModeSource
{
public:
    static constexpr int segmentMode = 0;
    static constexpr int songMode = 1;
    static constexpr double minimumTempo = 30.0;
    static constexpr double maximumTempo = 400.0;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modeChanged (int) {}
        virtual void segmentChanged (int) {}
        virtual void songChanged (int) {}
        virtual void tempoChanged (double) {}
    };

    ScreenModeManager() = default;

    /** Clamps to 30..400 and notifies only when the tempo moved by more than 0.001 BPM. */
    void setTempo (double bpm);
    void setSegment (int segment);
    void setSong (int song);
    void setSegmentQuietly (int segment);
    void setSongQuietly (int song);
    void toggleMode();

    /** The tempo to the nearest hundredth, padded on the left to 6 characters. */
    juce::String formatTempo() const;

    int getMode() const noexcept { return mode; }
    int getSegment() const noexcept { return segment; }
    int getSong() const noexcept { return song; }
    double getTempo() const noexcept { return tempo; }

    /** Null is ignored; the same listener added twice hears everything twice. */
    void addListener (Listener* listener);
    /** Removes every occurrence. */
    void removeListener (Listener* listener);

    int getSongSegmentMode() const override { return mode; }
    void addListener (tulo::ScreenModeSource::Listener* listener) override;
    void removeListener (tulo::ScreenModeSource::Listener* listener) override;

private:
    template <typename Call>
    void notify (Call&& call);

    int mode = segmentMode;
    int segment = 1;
    int song = 1;
    double tempo = 90.0;
    std::vector<Listener*> listeners;
    std::vector<tulo::ScreenModeSource::Listener*> sourceListeners;

    JUCE_DECLARE_NON_COPYABLE (ScreenModeManager)
};
