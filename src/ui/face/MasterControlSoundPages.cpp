// The sound set-up pages of the performance modes: the filters, the envelope, the channel
// assignment (which the keys and keypad also change) and the truncation in sample frames.

#include "ui/face/MasterControlSoundPages.h"

#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/lcd/FaceValueHelpers.h"

#include "edit/PadLookup.h"
#include "engine/cache/SampleCache.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/face/PerformanceModeManager.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    using enum LcdNavKeys::Key;
    // "Channel: " fills columns 0 to 8, so the two digits stand at 9 and 10. Changing that label
    // on the Channel Assign page means changing this too.
    constexpr int channelDigitColumn = 9;
    constexpr int maxChannels = 32;
    constexpr int sp1200Channels = 8;

    /** Padding never cuts: a longer text stays whole. */
    juce::String padded (const juce::String& text, int width)
    {
        return text.paddedRight (' ', width);
    }

    /** Halves go to the even neighbour, as the filter page rounds. */
    juce::String roundedEven (float value)
    {
        // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The Multi page uses
        // std::lround instead, which takes 2.5 to 3, so the two are not interchangeable.
        return juce::String (static_cast<long long> (std::nearbyint (static_cast<double> (value))));
    }

    juce::String channelFilterName (int preset)
    {
        // Presets count from 1, so preset 1 is "Ch3" and 4 is "Ch6"; 0 or anything else shows
        // "--".
        static const char* const names[] = { "Ch3", "Ch4", "Ch5", "Ch6" };
        return preset >= 1 && preset <= 4 ? juce::String (names[preset - 1]) : juce::String ("--");
    }

    juce::String onOff (bool bypassed)
    {
        // The parameter is the bypass flag, so true means the filter is off.
        return bypassed ? " OFF" : " ON";
    }
} // namespace

PadParameters* MasterControlSoundPages::soundPageParameters (bool& multi) const
{
    // Cleared first so that each early return leaves it false; it becomes true only together with
    // a multi voice being returned.
    multi = false;
    if (links.padManager() == nullptr)
        return nullptr;
    const auto pad = links.padManager()->getSelectedPad();
    if (! validPad (pad))
        return nullptr;
    // The pad number splits into its bank (quotient) and its slot there (remainder). A bank in
    // multi mode whose slot has no voice falls through to the pad's own parameters, with multi
    // still false.
    if (const auto* bank = links.padManager()->getBankMultiMode (pad / padsPerBank); bank != nullptr && bank->getActiveMode() != 0)
        if (auto* voice = bank->getInstance (pad % padsPerBank))
        {
            multi = true;
            return voice;
        }
    return links.padManager()->getPadParametersByIndex (pad);
}

// Only references are kept, so the screen, the links and the services must outlive this object. A
// mode service filled in after construction is still seen.
MasterControlSoundPages::MasterControlSoundPages (const MasterControlPageContext& context, const MasterControlModeServices& modeServicesToUse)
    : screen (context.screen), links (context.links), modeServices (modeServicesToUse)
{
}

//==============================================================================
void MasterControlSoundPages::showFilterPage()
{
    if (links.padManager() == nullptr || links.performanceModes() == nullptr)
        return;
    const auto pad = links.selectedPadForEdit();
    // These are the pad's own parameters even in a multi bank, unlike the Channel Assign and
    // Truncate pages, which go through soundPageParameters.
    const auto* params = validPad (pad) ? links.padManager()->getPadParametersByIndex (pad) : nullptr;
    if (params == nullptr)
        return;
    const auto& live = params->getLiveSnapshot();
    const auto title = "Filter for Pad " + padLabel (pad);
    switch (links.performanceModes()->filterPage())
    {
        case 1:
            screen.writePage (juce::StringArray { title, "< SP Channel >", padded ("SP Channel", 10) + "|Enable",
                                                  padded (channelFilterName (live.chebyshevPreset.get()), 10) + "|" + onOff (live.chebyshevBypass.get()) },
                              { 0, 1, 0, 0 });
            break;
        case 2:
        {
            const auto resonance = live.multiFilterResonance.get();
            // Keeps the text within its three columns: 9.94 shows as "9.9", while 9.96 with one
            // decimal would become "10.0", so from 9.95 up whole numbers are used and it shows as
            // "10".
            const auto resonanceText = resonance < 9.95f ? juce::String (resonance, 1) : juce::String (static_cast<int> (std::lround (resonance)));
            static const char* const types[] = { "LP", "HP", "NT" };
            // The clamp keeps the index inside the three names: a mode below 0 reads as LP, one
            // above 2 as NT.
            const auto type = types[juce::jlimit (0, 2, live.multiFilterMode.get())];
            // Heading and values are padded to the same widths, 5, 3 and 3, so that the bars line
            // up. A value wider than its column is not cut and pushes the bars after it to the
            // right.
            screen.writePage (juce::StringArray { title, "< Multi >", padded ("Freq", 5) + "|" + padded ("Res", 3) + "|" + padded ("Typ", 3) + "|Enable",
                                                  padded (juce::String (static_cast<int> (std::lround (live.multiFilterCutoff.get()))), 5) + "|" + padded (resonanceText, 3) + "|"
                                                      + padded (type, 3) + "|" + onOff (live.multiFilterBypass.get()) },
                              { 0, 1, 0, 0 });
            break;
        }
        // Any section other than 1 or 2 shows the SSM2044 page, so there is always something to
        // draw.
        default:
            screen.writePage (juce::StringArray { title, "< SSM2044 >", padded ("Freq", 5) + "|" + padded ("Res", 3) + "|" + padded ("Atk", 3) + "|Enable",
                                                  padded (roundedEven (live.filterCutoff.get()), 5) + "|" + padded (roundedEven (live.filterResonance.get()), 3) + "|"
                                                      + padded (roundedEven (live.filterEnvAmount.get()), 3) + "|" + onOff (live.ssm2044Bypass.get()) },
                              { 0, 1, 0, 0 });
            break;
    }
}

void MasterControlSoundPages::showEnvelopePage()
{
    if (links.padManager() == nullptr)
        return;
    // The page is written once, whole: drawn again unchanged it repaints nothing.
    const auto pad = links.selectedPadForEdit();
    const auto* params = validPad (pad) ? links.padManager()->getPadParametersByIndex (pad) : nullptr;
    if (params == nullptr)
    {
        // Without a pad an empty page is written, whereas the filter page returns and leaves the
        // LCD as it was.
        screen.writePage (juce::StringArray(), 0);
        return;
    }
    const auto& live = params->getLiveSnapshot();
    screen.writePage (juce::StringArray { "Envelope for Pad " + padLabel (pad), juce::String(), "ATK: " + twoDigits (live.attackTime.get()) + "  |  SUS: " + twoDigits (live.sustainLevel.get()), "DK:  " + twoDigits (live.decayTime.get()) + "  |  REL: " + twoDigits (live.releaseTime.get()) },
                      0);
}

void MasterControlSoundPages::showChannelAssignPage()
{
    if (links.padManager() == nullptr)
        return;
    bool multi = false;
    const auto* params = soundPageParameters (multi);
    // The page clamps to 32 and not to channelLimit(), so a stored channel 20 still reads 20 in
    // the SP-1200 mode until a key or typed number changes it. Without parameters it reads 01.
    const auto channel = params != nullptr ? juce::jlimit (1, maxChannels, params->getLiveSnapshot().channelAssignment.get()) : 1;
    screen.writePage (juce::StringArray { "Assign " + links.padDisplayName() + (multi ? "*" : ""), "Channel: " + twoDigits (channel), juce::String(), "<    >" }, { 0, 0, 0, 1 });
}

void MasterControlSoundPages::showTruncatePage()
{
    if (links.padManager() == nullptr)
        return;
    bool multi = false;
    const auto* params = soundPageParameters (multi);
    // Right-aligned; a name too long for the line starts at column 0 instead.
    const auto title = "Pad " + links.padDisplayName() + (multi ? "*" : "");

    // Stays 0 when there is no cache, no sample on the pad or the sample is not in the cache; each
    // position then reads 0.
    juce::int64 frames = 0;
    const auto sampleId = effectiveSampleIdForPad (*links.padManager(), links.padManager()->getSelectedPad());
    if (links.sampleCache() != nullptr && sampleId.isNotEmpty())
        if (const auto* buffer = links.sampleCache()->find (sampleId))
            frames = buffer->getNumSamples();
    const auto framesAt = [frames] (float fraction) -> juce::int64
    {
        if (frames < 1)
            return 0;
        // Points are stored as fractions of the sample's length and shown as frame indices, so the
        // end is held to the last frame. With 44100 frames, 0.5 gives 22050, and 1.0 gives 44100,
        // which is clamped to 44099.
        return juce::jlimit<juce::int64> (0, frames - 1, static_cast<juce::int64> (std::llround (static_cast<double> (fraction) * static_cast<double> (frames))));
    };
    // Without parameters all three points are 0, and a loop point of 0 or less reads OFF instead
    // of a frame number.
    const auto start = params != nullptr ? params->getLiveSnapshot().startPoint.get() : 0.0f;
    const auto end = params != nullptr ? params->getLiveSnapshot().endPoint.get() : 0.0f;
    const auto loop = params != nullptr ? params->getLiveSnapshot().loopPoint.get() : 0.0f;
    screen.writePage (juce::StringArray { title.length() > LCDDisplayComponent::columnCount ? title : title.paddedLeft (' ', LCDDisplayComponent::columnCount),
                                          "START: " + juce::String (framesAt (start)), "END  : " + juce::String (framesAt (end)),
                                          "LOOP : " + (loop <= 0.0f ? juce::String ("OFF") : juce::String (framesAt (loop))) },
                      0);
}

void MasterControlSoundPages::stepFilterSection (int direction)
{
    // The mode manager keeps the current section and showFilterPage() reads it back, so the step
    // must come before the redraw.
    links.performanceModes()->stepFilterSection (direction);
    showFilterPage();
}

void MasterControlSoundPages::toggleFilterBypass()
{
    links.performanceModes()->toggleSelectedPadFilterBypass();
    showFilterPage();
}

//==============================================================================
int MasterControlSoundPages::channelLimit() const
{
    // An unset service counts as setting 0, which gives the full 32 channels; it is tested before
    // the call because it may be empty.
    return modeServices.sp1200ModeSetting && modeServices.sp1200ModeSetting() != 0 ? sp1200Channels : maxChannels;
}

void MasterControlSoundPages::setChannelAssignment (int channel)
{
    // The channel edit is live, like a fader's: the mode's session makes it one step, and
    // moving to another pad first records the one before.
    if (links.performanceModes() != nullptr && links.performanceMode() == Mode::channelAssign)
    {
        links.performanceModes()->setSelectedPadChannel (channel);
        return;
    }
    bool multi = false;
    if (auto* params = soundPageParameters (multi))
        params->setChannelAssignment (channel);
}

void MasterControlSoundPages::stepChannelAssign (int key)
{
    if (links.performanceMode() != Mode::channelAssign || links.padManager() == nullptr || ! validPad (links.padManager()->getSelectedPad()))
        return;
    bool multi = false;
    const auto* params = soundPageParameters (multi);
    if (params == nullptr)
        return;
    const auto limit = channelLimit();
    // Clamped to the limit before stepping, so that a channel above it comes back into range: with
    // a stored 20 and a limit of 8, the step starts from 8.
    const auto channel = juce::jlimit (1, limit, params->getLiveSnapshot().channelAssignment.get());
    // Channels count from 1, so the remainder is taken from 0 and 1 added back. With a limit of
    // 32, Right from 32 gives 32 % 32 + 1 = 1, and Left from 1 gives 31 % 32 + 1 = 32. Adding the
    // limit keeps the left side from going negative. A key other than right steps down.
    setChannelAssignment (key == right ? channel % limit + 1 : (channel + limit - 2) % limit + 1);
    // A step drops a half-typed number, so the next digit typed counts as a first one again.
    channelDigitCount = 0;
    showChannelAssignPage();
}

void MasterControlSoundPages::enterChannelDigit (int digit)
{
    if (links.performanceModes() == nullptr || channelDigitCount >= static_cast<int> (channelDigits.size()) || digit < 0 || digit > 9)
        return;
    channelDigits[static_cast<size_t> (channelDigitCount)] = digit;
    // The digit is written straight onto the LCD, as the channel itself does not change until the
    // second one.
    screen.lcd().setCharacter (channelDigitColumn + channelDigitCount, 1, static_cast<juce::juce_wchar> ('0' + digit));
    ++channelDigitCount;
    // A single digit is never taken as a channel: channel 5 is typed as 0 then 5. Until then the
    // cursor waits at the second place.
    if (channelDigitCount == 1)
    {
        screen.blinkCursorAt (channelDigitColumn + 1, 1);
        return;
    }
    // The inner clamp turns 00 into 1 and 45 into 32; the outer one then applies the mode's limit,
    // so 45 becomes 8 in the SP-1200 mode.
    const auto value = juce::jlimit (1, channelLimit(), juce::jlimit (1, maxChannels, channelDigits[0] * 10 + channelDigits[1]));
    // Reset even if nothing is stored below, so that the next digit starts a new number.
    channelDigitCount = 0;
    if (links.performanceMode() == Mode::channelAssign && links.padManager() != nullptr && validPad (links.padManager()->getSelectedPad()))
        setChannelAssignment (value);
    // Redrawn from the stored parameter, so a clamped entry replaces the typed digits: after 45
    // with the full range the page reads 32.
    showChannelAssignPage();
}
} // namespace tulo
