// The master control's tempo page: typed, stepped and tapped tempos, each clamped to the
// mode's range and handed to the screen mode and the project.

#include "ui/face/MasterControlTempoPage.h"

#include "ui/face/ButtonComponent.h"
#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/ScreenModeManager.h"

namespace tulo
{
namespace
{
    using enum LcdNavKeys::Key;
    // The column of the hundreds digit. The cursor returns here whenever entry starts over, so it
    // must stay equal to the first entry of columnsOfFive.
    constexpr int tempoFirstColumn = 14;
} // namespace

// Everything passed in is kept by reference and must outlive the page. The default tap clock is
// JUCE's high-resolution millisecond counter.
MasterControlTempoPage::MasterControlTempoPage (const MasterControlPageContext& context, const MasterControlTransportServices& transportServicesToUse,
                                                const MasterControlModeServices& modeServicesToUse, MasterControlHomeScreen& homeScreen, ButtonComponent& left,
                                                ButtonComponent& right)
    : screen (context.screen), links (context.links), transportServices (transportServicesToUse), modeServices (modeServicesToUse), home (homeScreen), leftKey (left), rightKey (right), tapClock ([]
                                                                                                                                                                                                   { return juce::Time::getMillisecondCounterHiRes(); })
{
}

// With no sync callback installed the page counts as running on its own clock.
bool MasterControlTempoPage::isExternallySynced() const
{
    return transportServices.isExternalSyncActive && transportServices.isExternalSyncActive();
}

// Uses the screen mode without a null check and does not clamp. Callers test links.screenMode()
// and pass the value through clampTempo first.
void MasterControlTempoPage::setTempo (double bpm)
{
    links.screenMode()->setTempo (bpm);
    if (transportServices.onTempoChanged)
        transportServices.onTempoChanged (bpm);
}

// The flag is cleared before setNavKeyRepeat reads it, which turns the repeat off. The digits and
// their limit are left alone because commitTempoDigits still reads them after closing.
void MasterControlTempoPage::close()
{
    tempoEntryActive = false;
    tempoDigitCount = 0;
    setNavKeyRepeat();
}

double MasterControlTempoPage::clampTempo (double bpm) const
{
    if (modeServices.sp1200ModeSetting && modeServices.sp1200ModeSetting() != 0)
        return juce::jlimit (40.0, 240.0, bpm);
    return juce::jlimit (ScreenModeManager::minimumTempo, ScreenModeManager::maximumTempo, bpm);
}

void MasterControlTempoPage::setNavKeyRepeat()
{
    // The keys' own timing: 400 ms, then every 60 ms.
    leftKey.setAutoRepeat (tempoEntryActive);
    rightKey.setAutoRepeat (tempoEntryActive);
}

void MasterControlTempoPage::beginTempoEntry()
{
    // Under external sync the page opens on the clock's own tempo. It goes straight to the screen
    // mode, so onTempoChanged is not called.
    if (isExternallySynced() && links.screenMode() != nullptr && transportServices.externalTempo)
        links.screenMode()->setTempo (transportServices.externalTempo());
    tempoEntryActive = true;
    setNavKeyRepeat();
    tempoDigitLimit = 5;
    tempoDigitCount = 0;
    tempoDigits.fill (0);
    tapCount = 0;
    tapIndex = 0;
    lastTapMs = 0.0;
    tapArmed = false;
    screen.blinkCursorAt (tempoFirstColumn, 0);
}

// Leaves without committing: digits typed so far are dropped and the home screen is drawn again.
void MasterControlTempoPage::endTempoEntry()
{
    close();
    home.show();
}

void MasterControlTempoPage::handleNavKey (int key)
{
    // Enter comes before the sync check, so the page can still be left while an external clock
    // runs.
    if (key == enter)
    {
        if (tempoDigitCount == 0)
            endTempoEntry();
        else
            commitTempoDigits();
        return;
    }
    if (isExternallySynced() || links.screenMode() == nullptr)
        return;
    // A step keeps the hundredths: 120.50 becomes 119.50 with Left. Any key other than Enter and
    // Left steps up.
    const auto bpm = clampTempo (links.screenMode()->getTempo() + (key == left ? -1.0 : 1.0));
    setTempo (bpm);
    // A step abandons a half-typed number, so the next digit is a first digit again.
    tempoDigitCount = 0;
    tempoDigitLimit = 5;
    screen.blinkCursorAt (tempoFirstColumn, 0);
}

// Expects 0 to 9, since the digit is stored as a number and also drawn as '0' plus its value.
void MasterControlTempoPage::enterTempoDigit (int digit)
{
    if (isExternallySynced())
        return;
    if (tempoDigitCount == 0 && digit > 4)
    {
        // A tempo below 50 has three whole digits; from 5 on the first typed is the tens.
        tempoDigitLimit = 4;
        screen.lcd().setCharacter (tempoFirstColumn, 0, '0');
    }
    if (tempoDigitCount >= tempoDigitLimit)
        return;
    // Column 17 is skipped between the whole part and the hundredths. Typing 9, 2, 5, 0 fills
    // columns 15, 16, 18 and 19 behind the 0 written at 14.
    static constexpr int columnsOfFive[] = { 14, 15, 16, 18, 19 };
    static constexpr int columnsOfFour[] = { 15, 16, 18, 19 };
    const auto* digitColumns = tempoDigitLimit == 5 ? columnsOfFive : columnsOfFour;
    tempoDigits[static_cast<size_t> (tempoDigitCount)] = digit;
    screen.lcd().setCharacter (digitColumns[tempoDigitCount], 0, static_cast<juce::juce_wchar> ('0' + digit));
    ++tempoDigitCount;
    // The last digit commits by itself, without Enter.
    if (tempoDigitCount == tempoDigitLimit)
        commitTempoDigits();
    else
        screen.blinkCursorAt (digitColumns[tempoDigitCount], 0);
}

void MasterControlTempoPage::commitTempoDigits()
{
    const auto external = isExternallySynced();
    close();
    if (! external && links.screenMode() != nullptr)
    {
        const auto& d = tempoDigits;
        // 1, 2, 0, 5, 0 gives 120 and 50, so 120.50; the four digits 9, 2, 5, 0 give 92 and 50, so
        // 92.50.
        const auto whole = tempoDigitLimit == 5 ? d[0] * 100 + d[1] * 10 + d[2] : d[0] * 10 + d[1];
        const auto hundredths = tempoDigitLimit == 5 ? d[3] * 10 + d[4] : d[2] * 10 + d[3];
        const auto bpm = clampTempo (whole + hundredths * 0.01);
        setTempo (bpm);
    }
    // Shown even when the tempo was refused, because the page has already closed.
    home.show();
}

void MasterControlTempoPage::handleTapTempo()
{
    if (! tempoEntryActive || isExternallySynced())
        return;
    const auto now = tapClock();
    // A gap of exactly 2000 ms still counts as an interval and gives 30 BPM; anything longer
    // starts a new measurement.
    if (! tapArmed || now - lastTapMs > tapRestartMs)
    {
        lastTapMs = now;
        tapCount = 0;
        tapIndex = 0;
        tapArmed = true;
        return;
    }
    // A ring of four: once it is full, each tap overwrites the oldest interval. Until then slots 0
    // to tapCount - 1 are the filled ones, which is what the sum below relies on. Intervals of
    // 500, 500, 520 and 480 ms average 500 and give 120 BPM.
    tapIntervalsMs[static_cast<size_t> (tapIndex)] = now - lastTapMs;
    lastTapMs = now;
    tapIndex = (tapIndex + 1) % tapIntervalsAveraged;
    tapCount = juce::jmin (tapCount + 1, tapIntervalsAveraged);
    double sum = 0.0;
    for (int i = 0; i < tapCount; ++i)
        sum += tapIntervalsMs[static_cast<size_t> (i)];
    const auto mean = sum / tapCount;
    // Two taps at the same clock reading give a mean of zero, which must not reach the division.
    if (mean <= 0.0 || links.screenMode() == nullptr)
        return;
    const auto bpm = clampTempo (60000.0 / mean);
    setTempo (bpm);
    // The field again, with the page still open for the next tap or digit.
    const auto text = home.homeTempoField();
    // The field is drawn from column 11, so its fourth character lands on the first digit column,
    // 14.
    for (int i = 0; i < text.length(); ++i)
        screen.lcd().setCharacter (11 + i, 0, text[i]);
    tempoDigitCount = 0;
    tempoDigitLimit = 5;
    screen.blinkCursorAt (tempoFirstColumn, 0);
}
} // namespace tulo
