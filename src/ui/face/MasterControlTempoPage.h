#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace tulo
{
class ButtonComponent;
class MasterControlHomeScreen;
struct MasterControlModeServices;
struct MasterControlTransportServices;

/** The tempo page of the master control: the home screen's tempo typed as five digits (a
    first digit above 4 gives four), stepped with Left and Right (which repeat while held)
    or tapped. An external clock refuses every change. Message thread. */
class MasterControlTempoPage
{
public:
    static constexpr int tapRestartMs = 2000;
    static constexpr int tapIntervalsAveraged = 4;

    MasterControlTempoPage (const MasterControlPageContext& context, const MasterControlTransportServices& transport, const MasterControlModeServices& mode,
                            MasterControlHomeScreen& home, ButtonComponent& leftKey, ButtonComponent& rightKey);

    void beginTempoEntry();
    void endTempoEntry();
    void enterTempoDigit (int digit);
    void commitTempoDigits();
    /** One tap on the tempo page: the mean of the last four intervals sets the tempo; the
        first tap, or one after a gap over 2000 ms, only arms the measurement. */
    void handleTapTempo();
    /** 40..240 BPM in the SP-1200 mode, else 30..400. */
    double clampTempo (double bpm) const;
    /** Left and Right repeat (400 ms, then every 60 ms) only while the tempo page is open. */
    void setNavKeyRepeat();
    bool isTempoEntryActive() const noexcept { return tempoEntryActive; }
    /** Left, Right and Enter while the page is open. */
    void handleNavKey (int key);
    /** Closes the page with no redraw: a menu, a mode or another page takes the LCD. */
    void close();
    /** Milliseconds for tap tempo; tests give their own. */
    void setTapClock (std::function<double()> clock) { tapClock = std::move (clock); }

private:
    bool isExternallySynced() const;
    void setTempo (double bpm);

    MasterControlScreen& screen;
    MasterControlLinks& links;
    const MasterControlTransportServices& transportServices;
    const MasterControlModeServices& modeServices;
    MasterControlHomeScreen& home;
    ButtonComponent& leftKey;
    ButtonComponent& rightKey;
    std::function<double()> tapClock;

    bool tempoEntryActive = false;
    std::array<int, 5> tempoDigits {};
    int tempoDigitCount = 0;
    int tempoDigitLimit = 5;
    std::array<double, tapIntervalsAveraged> tapIntervalsMs {};
    int tapCount = 0;
    int tapIndex = 0;
    double lastTapMs = 0.0;
    bool tapArmed = false;
};
} // namespace tulo
