// The sound set-up pages of the performance modes: the filters, the envelope, the channel
// assignment (which the keys and keypad also change) and the truncation in sample frames.

#include "MasterControlComponent.h"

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
    constexpr int channelDigitColumn = 9;
    constexpr int maxChannels = 32;
    constexpr int sp1200Channels = 8;

    /** Padding never cuts: a longer text stays whole. */
    juce::String padded (const juce::String& text, int width)
    {
        return text.paddedRight (' ', width);
    }

    juce::String twoDigits (int value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }

    /** Halves go to the even neighbour, as the filter page rounds. */
    juce::String roundedEven (float value)
    {
        return juce::String (static_cast<long long> (std::nearbyint (static_cast<double> (value))));
    }

    juce::String channelFilterName (int preset)
    {
        static const char* const names[] = { "Ch3", "Ch4", "Ch5", "Ch6" };
        return preset >= 1 && preset <= 4 ? juce::String (names[preset - 1]) : juce::String ("--");
    }

    juce::String onOff (bool bypassed)
    {
        return bypassed ? " OFF" : " ON";
    }

    bool validPadIndex (int pad)
    {
        return pad >= 0 && pad < numPads;
    }
} // namespace

int MasterControlComponent::selectedPadForEdit() const
{
    if (padManager == nullptr)
        return -1;
    const auto pad = padManager->getSelectedPad();
    if (! validPadIndex (pad))
        return pad;
    // A multi bank plays its source pad: that is the pad whose sound is edited.
    if (const auto* multi = padManager->getBankMultiMode (pad / padsPerBank); multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr)
        return multi->getBankIndex() * padsPerBank + juce::jlimit (0, padsPerBank - 1, multi->getSourcePad());
    return pad;
}

PadParameters* MasterControlComponent::soundPageParameters (bool& multi) const
{
    multi = false;
    if (padManager == nullptr)
        return nullptr;
    const auto pad = padManager->getSelectedPad();
    if (! validPadIndex (pad))
        return nullptr;
    if (const auto* bank = padManager->getBankMultiMode (pad / padsPerBank); bank != nullptr && bank->getActiveMode() != 0)
        if (auto* voice = bank->getInstance (pad % padsPerBank))
        {
            multi = true;
            return voice;
        }
    return padManager->getPadParametersByIndex (pad);
}

//==============================================================================
void MasterControlComponent::showFilterPage()
{
    if (padManager == nullptr || performanceModes == nullptr)
        return;
    const auto pad = selectedPadForEdit();
    const auto* params = validPadIndex (pad) ? padManager->getPadParametersByIndex (pad) : nullptr;
    if (params == nullptr)
        return;
    const auto& live = params->getLiveSnapshot();
    const auto title = "Filter for Pad " + padLabel (pad);
    switch (performanceModes->filterPage())
    {
        case 1:
            writePage (juce::StringArray { title, "< SP Channel >", padded ("SP Channel", 10) + "|Enable",
                                           padded (channelFilterName (live.chebyshevPreset.get()), 10) + "|" + onOff (live.chebyshevBypass.get()) },
                       { 0, 1, 0, 0 });
            break;
        case 2:
        {
            const auto resonance = live.multiFilterResonance.get();
            const auto resonanceText = resonance < 9.95f ? juce::String (resonance, 1) : juce::String (static_cast<int> (std::lround (resonance)));
            static const char* const types[] = { "LP", "HP", "NT" };
            const auto type = types[juce::jlimit (0, 2, live.multiFilterMode.get())];
            writePage (juce::StringArray { title, "< Multi >", padded ("Freq", 5) + "|" + padded ("Res", 3) + "|" + padded ("Typ", 3) + "|Enable",
                                           padded (juce::String (static_cast<int> (std::lround (live.multiFilterCutoff.get()))), 5) + "|" + padded (resonanceText, 3) + "|"
                                               + padded (type, 3) + "|" + onOff (live.multiFilterBypass.get()) },
                       { 0, 1, 0, 0 });
            break;
        }
        default:
            writePage (juce::StringArray { title, "< SSM2044 >", padded ("Freq", 5) + "|" + padded ("Res", 3) + "|" + padded ("Atk", 3) + "|Enable",
                                           padded (roundedEven (live.filterCutoff.get()), 5) + "|" + padded (roundedEven (live.filterResonance.get()), 3) + "|"
                                               + padded (roundedEven (live.filterEnvAmount.get()), 3) + "|" + onOff (live.ssm2044Bypass.get()) },
                       { 0, 1, 0, 0 });
            break;
    }
}

void MasterControlComponent::showEnvelopePage()
{
    if (padManager == nullptr)
        return;
    // The page is written once, whole: drawn again unchanged it repaints nothing.
    const auto pad = selectedPadForEdit();
    const auto* params = validPadIndex (pad) ? padManager->getPadParametersByIndex (pad) : nullptr;
    if (params == nullptr)
    {
        writePage (juce::StringArray(), 0);
        return;
    }
    const auto& live = params->getLiveSnapshot();
    writePage (juce::StringArray { "Envelope for Pad " + padLabel (pad), juce::String(), "ATK: " + twoDigits (live.attackTime.get()) + "  |  SUS: " + twoDigits (live.sustainLevel.get()), "DK:  " + twoDigits (live.decayTime.get()) + "  |  REL: " + twoDigits (live.releaseTime.get()) },
               0);
}

void MasterControlComponent::showChannelAssignPage()
{
    if (padManager == nullptr)
        return;
    bool multi = false;
    const auto* params = soundPageParameters (multi);
    const auto channel = params != nullptr ? juce::jlimit (1, maxChannels, params->getLiveSnapshot().channelAssignment.get()) : 1;
    writePage (juce::StringArray { "Assign " + padDisplayName() + (multi ? "*" : ""), "Channel: " + twoDigits (channel), juce::String(), "<    >" }, { 0, 0, 0, 1 });
}

void MasterControlComponent::showTruncatePage()
{
    if (padManager == nullptr)
        return;
    bool multi = false;
    const auto* params = soundPageParameters (multi);
    // Right-aligned; a name too long for the line starts at column 0 instead.
    const auto title = "Pad " + padDisplayName() + (multi ? "*" : "");

    juce::int64 frames = 0;
    const auto sampleId = effectiveSampleIdForPad (*padManager, padManager->getSelectedPad());
    if (sampleCache != nullptr && sampleId.isNotEmpty())
        if (const auto* buffer = sampleCache->find (sampleId))
            frames = buffer->getNumSamples();
    const auto framesAt = [frames] (float fraction) -> juce::int64
    {
        if (frames < 1)
            return 0;
        return juce::jlimit<juce::int64> (0, frames - 1, static_cast<juce::int64> (std::llround (static_cast<double> (fraction) * static_cast<double> (frames))));
    };
    const auto start = params != nullptr ? params->getLiveSnapshot().startPoint.get() : 0.0f;
    const auto end = params != nullptr ? params->getLiveSnapshot().endPoint.get() : 0.0f;
    const auto loop = params != nullptr ? params->getLiveSnapshot().loopPoint.get() : 0.0f;
    writePage (juce::StringArray { title.length() > LCDDisplayComponent::columnCount ? title : title.paddedLeft (' ', LCDDisplayComponent::columnCount),
                                   "START: " + juce::String (framesAt (start)), "END  : " + juce::String (framesAt (end)),
                                   "LOOP : " + (loop <= 0.0f ? juce::String ("OFF") : juce::String (framesAt (loop))) },
               0);
}

//==============================================================================
int MasterControlComponent::channelLimit() const
{
    return sp1200ModeSetting && sp1200ModeSetting() != 0 ? sp1200Channels : maxChannels;
}

void MasterControlComponent::setChannelAssignment (int channel)
{
    // The channel edit is live, like a fader's: the mode's session makes it one step, and
    // moving to another pad first records the one before.
    if (performanceModes != nullptr && performanceMode() == Mode::channelAssign)
    {
        performanceModes->setSelectedPadChannel (channel);
        return;
    }
    bool multi = false;
    if (auto* params = soundPageParameters (multi))
        params->setChannelAssignment (channel);
}

void MasterControlComponent::stepChannelAssign (int key)
{
    if (performanceMode() != Mode::channelAssign || padManager == nullptr || ! validPadIndex (padManager->getSelectedPad()))
        return;
    bool multi = false;
    const auto* params = soundPageParameters (multi);
    if (params == nullptr)
        return;
    const auto limit = channelLimit();
    const auto channel = juce::jlimit (1, limit, params->getLiveSnapshot().channelAssignment.get());
    setChannelAssignment (key == right ? channel % limit + 1 : (channel + limit - 2) % limit + 1);
    channelDigitCount = 0;
    showChannelAssignPage();
}

void MasterControlComponent::enterChannelDigit (int digit)
{
    if (performanceModes == nullptr || channelDigitCount >= static_cast<int> (channelDigits.size()) || digit < 0 || digit > 9)
        return;
    channelDigits[static_cast<size_t> (channelDigitCount)] = digit;
    lcd.setCharacter (channelDigitColumn + channelDigitCount, 1, static_cast<juce::juce_wchar> ('0' + digit));
    ++channelDigitCount;
    if (channelDigitCount == 1)
    {
        blinkCursorAt (channelDigitColumn + 1, 1);
        return;
    }
    const auto value = juce::jlimit (1, channelLimit(), juce::jlimit (1, maxChannels, channelDigits[0] * 10 + channelDigits[1]));
    channelDigitCount = 0;
    if (performanceMode() == Mode::channelAssign && padManager != nullptr && validPadIndex (padManager->getSelectedPad()))
        setChannelAssignment (value);
    showChannelAssignPage();
}
} // namespace tulo
