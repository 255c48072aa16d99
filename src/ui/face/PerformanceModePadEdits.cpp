// The performance modes that edit the selected pad itself: the envelope and filter faders,
// the channel assignment, the filter bypasses and the multi modes that spread a pad over
// its bank.

#include "PerformanceModeManager.h"

#include "edit/ChannelParamCommand.h"
#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadAddress.h"
#include "edit/PadLookup.h"
#include "edit/PadModeCommands.h"
#include "state/BankMultiMode.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulo
{
namespace
{
    constexpr int fullDecay = 31;
    // First kinds of consecutive runs, to which the fader number is added: 3..6 for the envelope,
    // 7..9 for the SSM2044 and 13..15 for the multi filter. The fader order in this file must
    // therefore match the order of the kinds.
    constexpr int attackKind = 3;
    constexpr int cutoffKind = 7;
    constexpr int multiCutoffKind = 13;
    constexpr int tuneKind = 0;
    // The position in this array picks the quarter of the fader travel that belongs to the preset.
    constexpr std::array<int, 4> chebyshevPresets { 1, 2, 3, 4 };

    // Cutoff and resonance of the multi filter, and the SSM2044 cutoff, are spaced by logarithm,
    // so equal fader distances multiply the value by equal factors. Applying and loading share
    // these limits; if one side changed alone, the faders would jump on a reload.
    const double lnMinCutoff = std::log (20.0);
    const double lnSsmMaxCutoff = std::log (26041.0);
    const double lnMultiMaxCutoff = std::log (20000.0);
    const double lnMinQ = std::log (0.5);
    const double lnMaxQ = std::log (12.0);

    // A bank counts as spread only if a mode is active and its first voice exists; a null object
    // reads as not spread.
    bool inMultiMode (const BankMultiMode* multi) { return multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr; }

    // Faders 0..3 are attack, decay, sustain and release, the same order in which
    // applyEnvelopeFader writes them.
    int envelopeValue (const PadParameters& pad, int fader)
    {
        const auto& live = pad.getLiveSnapshot();
        switch (fader)
        {
            case 0: return live.attackTime.get();
            case 1: return live.decayTime.get();
            case 2: return live.sustainLevel.get();
            case 3: return live.releaseTime.get();
            default: return 0;
        }
    }

    // Takes a fraction of the travel. An envelope value of 15 is 15 / 31, which gives fader 61,
    // and 61 / 127 * 31 rounds to 15 again, so a reload does not alter the setting.
    int faderOf (double fraction) { return juce::jlimit (0, 127, juce::roundToInt (fraction * 127.0)); }

    // Four equal bands of 32 steps: 0..31 is the first preset and 96..127 the last. Fader 70 gives
    // 70 * 4 / 128 = 2, which is preset 3.
    int chebyshevPresetFor (int value) { return chebyshevPresets[static_cast<size_t> (juce::jlimit (0, 3, value * 4 / 128))]; }

    // A preset picked by fader brings its own brightness, which is why the two are also recorded
    // and undone as a pair.
    float chebyshevBrightnessFor (int preset) { return preset == 1 ? 1.6f : (preset == 2 ? 0.8f : 1.0f); }

    const char* bypassLabel (int section)
    {
        static const char* const labels[] = { "SSM2044 Bypass", "Chebyshev Bypass", "Multi Filter Bypass" };
        return labels[juce::jlimit (0, 2, section)];
    }
} // namespace

//==============================================================================
int PerformanceModeManager::activeMultiBank() const
{
    if (pads == nullptr)
        return -1;
    const auto pad = pads->getSelectedPad();
    // A missing or invalid selection also reads as -1, so a caller that needs a valid pad has to
    // check for one itself, as enableMulti does.
    if (pad < 0 || pad >= numPads)
        return -1;
    return inMultiMode (pads->getBankMultiMode (pad / padsPerBank)) ? pad / padsPerBank : -1;
}

int PerformanceModeManager::effectivePad (int pad) const
{
    // A number outside the pads comes back unchanged, so the range has to be checked by the
    // caller.
    if (pads == nullptr || pad < 0 || pad >= numPads)
        return pad;
    const auto bank = pad / padsPerBank;
    const auto* multi = pads->getBankMultiMode (bank);
    // The remainder turns the source pad into a slot of this bank, so the result cannot leave the
    // bank.
    return inMultiMode (multi) ? bank * padsPerBank + multi->getSourcePad() % padsPerBank : pad;
}

// The one route from the selection to the pad the envelope and filter faders edit. Applying,
// loading and recording all use it, so they agree on the pad: in a spread bank it is the source
// pad, whichever slot is selected.
PadParameters* PerformanceModeManager::effectiveSelectedParameters() const
{
    if (pads == nullptr)
        return nullptr;
    const auto pad = pads->getSelectedPad();
    if (pad < 0 || pad >= numPads)
        return nullptr;
    return PadAddress::ofPad (effectivePad (pad)).resolve (pads);
}

//==============================================================================
void PerformanceModeManager::applyEnvelopeFader (int fader, int value)
{
    auto* pad = effectiveSelectedParameters();
    if (pad == nullptr || fader > 3)
        return;
    // 128 fader steps share 32 values, about four steps to each: 64 gives 15.6, which rounds to
    // 16.
    const auto x = juce::jlimit (0, fullDecay, juce::roundToInt (value / 127.0 * 31.0));
    switch (fader)
    {
        case 0: pad->setAttackTime (x); break;
        case 1:
            // The decay is written first, and only a value below 31 then clears a pitch that does
            // not round to 0. This mirrors the tune fader, which puts the decay back instead, so
            // the control moved last wins. recordPadGesture has kept the old pitch for the undo.
            pad->setDecayTime (x);
            // An SP-1200 pad cannot carry a tune and a shortened decay at once.
            if (isSp1200On() && x != fullDecay && std::round (pad->getLiveSnapshot().pitch.get()) != 0.0f)
                pad->setPitch (0.0f);
            break;
        case 2: pad->setSustainLevel (x); break;
        default: pad->setReleaseTime (x); break;
    }
}

void PerformanceModeManager::applyFilterFader (int fader, int value)
{
    auto* pad = effectiveSelectedParameters();
    if (pad == nullptr)
        return;
    // Every formula below starts from this fraction, 0 at the bottom and 1 at fader 127.
    const auto v = value / 127.0;
    if (filterSection == 0)
    {
        // The cutoff runs from 20 to 26041; half the travel is about 722, the geometric mean, not
        // the arithmetic one. Resonance covers the whole numbers 1..20 and envelope amount 1..100,
        // so fader 64 gives resonance 11.
        if (fader == 0)
            pad->setFilterCutoff (static_cast<float> (juce::jlimit (20.0, 26041.0, std::exp (lnMinCutoff + (lnSsmMaxCutoff - lnMinCutoff) * v))));
        else if (fader == 1)
            pad->setFilterResonance (static_cast<float> (std::round (v * 19.0 + 1.0)));
        else if (fader == 2)
            pad->setFilterEnvAmount (static_cast<float> (std::round (v * 99.0 + 1.0)));
    }
    else if (filterSection == 1)
    {
        if (fader != 0)
            return;
        const auto preset = chebyshevPresetFor (value);
        // Moves within one band write nothing, so a brightness that differs from the preset's
        // usual one is kept until the preset itself changes.
        if (preset == pad->getLiveSnapshot().chebyshevPreset.get())
            return;
        pad->setChebyshevPreset (preset);
        pad->setChebyshevBrightness (chebyshevBrightnessFor (preset));
    }
    else
    {
        // The cutoff is rounded to a whole number and the resonance to a tenth. The mode takes a
        // third of the travel each: 0..42 is 0, 43..84 is 1 and the rest is 2; the clamp is needed
        // because fader 127 would otherwise give 3.
        if (fader == 0)
            pad->setMultiFilterCutoff (
                static_cast<float> (juce::jlimit (20.0, 20000.0, std::round (std::exp (lnMinCutoff + (lnMultiMaxCutoff - lnMinCutoff) * v)))));
        else if (fader == 1)
            pad->setMultiFilterResonance (static_cast<float> (juce::jlimit (0.5, 12.0, std::round (10.0 * std::exp (lnMinQ + (lnMaxQ - lnMinQ) * v)) / 10.0)));
        else if (fader == 2)
            pad->setMultiFilterMode (juce::jlimit (0, 2, static_cast<int> (v * 3.0)));
    }
}

void PerformanceModeManager::loadEnvelopeFaders()
{
    // Clears all eight first, so the four faders without an envelope stage, or all of them without
    // a pad, show 0.
    faderValues.fill (0);
    if (const auto* pad = effectiveSelectedParameters())
        for (int fader = 0; fader < 4; ++fader)
            faderValues[static_cast<size_t> (fader)] = faderOf (juce::jlimit (0, fullDecay, envelopeValue (*pad, fader)) / 31.0);
}

void PerformanceModeManager::loadFilterFaders()
{
    // Cleared up front for the faders the section does not use and for the case of no pad.
    faderValues.fill (0);
    const auto* pad = effectiveSelectedParameters();
    if (pad == nullptr)
        return;
    const auto& live = pad->getLiveSnapshot();
    if (filterSection == 0)
    {
        // The clamp comes before the logarithm, which has no finite value at 0.
        const auto cutoff = juce::jlimit (20.0, 26041.0, static_cast<double> (live.filterCutoff.get()));
        faderValues[0] = faderOf ((std::log (cutoff) - lnMinCutoff) / (lnSsmMaxCutoff - lnMinCutoff));
        // The inverse of the steps in applyFilterFader. Resonance 11 loads as fader 67 even if it
        // was set from 64, and 67 gives 11 again.
        faderValues[1] = faderOf ((juce::jlimit (1, 20, juce::roundToInt (live.filterResonance.get())) - 1) / 19.0);
        faderValues[2] = faderOf ((juce::jlimit (1, 100, juce::roundToInt (live.filterEnvAmount.get())) - 1) / 99.0);
    }
    else if (filterSection == 1)
    {
        const auto preset = live.chebyshevPreset.get();
        const auto found = std::find (chebyshevPresets.begin(), chebyshevPresets.end(), preset);
        // A preset that is not in the list is shown as the first one.
        const auto index = found != chebyshevPresets.end() ? static_cast<int> (found - chebyshevPresets.begin()) : 0;
        // Puts the fader in the middle of the preset's band, at 16, 48, 79 or 111, so a small
        // touch does not switch the preset.
        faderValues[0] = juce::jlimit (0, 127, juce::roundToInt ((index + 0.5) * 31.75));
    }
    else
    {
        const auto cutoff = juce::jlimit (20.0, 20000.0, static_cast<double> (live.multiFilterCutoff.get()));
        const auto q = juce::jlimit (0.5, 12.0, static_cast<double> (live.multiFilterResonance.get()));
        faderValues[0] = faderOf ((std::log (cutoff) - lnMinCutoff) / (lnMultiMaxCutoff - lnMinCutoff));
        faderValues[1] = faderOf ((std::log (q) - lnMinQ) / (lnMaxQ - lnMinQ));
        // Also the middle of a band: mode 0 loads as fader 21 and mode 2 as 106.
        faderValues[2] = faderOf ((juce::jlimit (0, 2, live.multiFilterMode.get()) + 0.5) / 3.0);
    }
}

//==============================================================================
float PerformanceModeManager::readPadGestureValue (const PadParameters& pad, int mode, int section, int fader) const
{
    // Returns the value in the pad's own units instead of fader steps. The same read supplies the
    // start and the end of a gesture, so an untouched parameter compares equal and an undo
    // restores it without fader rounding.
    if (mode == envelope)
        return static_cast<float> (envelopeValue (pad, fader));
    const auto& live = pad.getLiveSnapshot();
    if (section == 0)
        return fader == 0 ? live.filterCutoff.get() : (fader == 1 ? live.filterResonance.get() : live.filterEnvAmount.get());
    // The preset alone does not describe this section; commitPadGesture compares the brightness as
    // well.
    if (section == 1)
        return static_cast<float> (live.chebyshevPreset.get());
    return fader == 0 ? live.multiFilterCutoff.get()
                      : (fader == 1 ? live.multiFilterResonance.get() : static_cast<float> (live.multiFilterMode.get()));
}

// Notes the state before the first move. When it returns false no gesture is stored, and the later
// end of the grab commits nothing.
bool PerformanceModeManager::recordPadGesture (int fader)
{
    if (pads == nullptr)
        return false;
    if (currentMode == envelope && fader > 3)
        return false;
    // Only faders that applyFilterFader acts on may open a gesture: the first one in the Chebyshev
    // section, the first three in the others.
    if (currentMode == filters && (filterSection == 1 ? fader != 0 : fader > 2))
        return false;
    const auto selected = pads->getSelectedPad();
    if (selected < 0 || selected >= numPads)
        return false;
    const auto* target = effectiveSelectedParameters();
    if (target == nullptr)
        return false;

    Gesture g;
    g.fader = fader;
    g.mode = currentMode;
    // The pad actually edited, not the selected one. The commit compares it with the pad that is
    // effective by then.
    g.pad = effectivePad (selected);
    g.section = filterSection;
    g.startValue = readPadGestureValue (*target, currentMode, filterSection, fader);
    const auto& live = target->getLiveSnapshot();
    // On an SP-1200 pad a decay move may clear the pitch, so the pitch is kept as the second half
    // of the undo step.
    if (currentMode == envelope && fader == 1 && isSp1200On())
    {
        g.coupled = true;
        g.coupledStart = live.pitch.get();
    }
    if (currentMode == filters && filterSection == 1)
    {
        // Both values are kept, since a preset change overwrites the brightness too.
        g.chebyshev = true;
        g.chebyshevPreset = live.chebyshevPreset.get();
        g.chebyshevBrightness = live.chebyshevBrightness.get();
    }
    gesture = g;
    return true;
}

// Compares the pad with the recorded start and records one command if something changed. The moves
// have already altered the pad, so returning early leaves the sound as it is and only forgoes the
// undo step.
void PerformanceModeManager::commitPadGesture()
{
    // A copy, since the reset on the next line clears the member.
    const auto g = *gesture;
    resetGesture();
    const auto selected = pads != nullptr ? pads->getSelectedPad() : -1;
    // The mode, the edited pad and, for filters, the section must be those of the start. Selecting
    // another slot of the same spread bank still passes, because both slots lead to the same
    // source pad.
    const auto stillOwn = pads != nullptr && g.mode == currentMode && selected >= 0 && selected < numPads && effectivePad (selected) == g.pad
                          && (g.mode != filters || g.section == filterSection);
    auto* target = stillOwn ? PadAddress::ofPad (g.pad).resolve (pads) : nullptr;
    if (target == nullptr)
    {
        // The faders show what the new pad or section holds.
        loadFaderValues();
        if (onFaderValuesReloaded)
            onFaderValuesReloaded();
        return;
    }

    const auto mode = g.mode;
    // Held by a command in the history, which may outlive this object, so it keeps a weak
    // reference. setMode does nothing if the mode is already shown; the reload handler is called
    // either way.
    const auto hook = [weak = juce::WeakReference<PerformanceModeManager> (this), mode]
    {
        if (auto* self = weak.get())
        {
            self->setMode (mode);
            if (self->onFaderValuesReloaded)
                self->onFaderValuesReloaded();
        }
    };

    const auto& live = target->getLiveSnapshot();
    if (g.chebyshev)
    {
        const ChebyshevSeed before { g.chebyshevPreset, g.chebyshevBrightness };
        const ChebyshevSeed after { live.chebyshevPreset.get(), live.chebyshevBrightness.get() };
        // A preset that was changed and then brought back with the same brightness leaves no
        // entry.
        if ((before.chebyshevPreset == after.chebyshevPreset && before.chebyshevBrightness == after.chebyshevBrightness) || editHistory == nullptr)
            return;
        auto command = std::make_unique<ChebyshevSeedCommand> (pads, g.pad, before, after);
        command->onChanged = hook;
        editHistory->perform (command.release(), g.pad, "Chebyshev");
        return;
    }

    const auto now = readPadGestureValue (*target, g.mode, g.section, g.fader);
    const auto pitchNow = live.pitch.get();
    // The pitch alone can be enough for an entry, even if the decay has returned to its start.
    const auto coupledChanged = g.coupled && pitchNow != g.coupledStart;
    if ((now == g.startValue && ! coupledChanged) || editHistory == nullptr)
        return;

    // Fader 3 of the envelope gives 3 + 3 = 6, and fader 1 of the multi filter 13 + 1 = 14. The
    // Chebyshev section never gets here, having returned above with its own command.
    const auto kind = g.mode == envelope ? attackKind + g.fader : (g.section == 0 ? cutoffKind : multiCutoffKind) + g.fader;
    auto command = std::make_unique<FaderParamCommand> (pads, g.pad, kind, g.startValue, now);
    // Puts the cleared pitch into the same command, so one undo brings back decay and pitch
    // together.
    if (coupledChanged)
        command->setSecond (tuneKind, g.coupledStart, pitchNow);
    command->onChanged = hook;
    editHistory->perform (command.release(), g.pad, FaderParamCommand::labelFor (kind));
}

//==============================================================================
void PerformanceModeManager::beginChannelAssign()
{
    channelRecord = {};
    // Marked active even without a valid pad; the pad number stored next is then what makes the
    // commit skip the record.
    channelRecord.active = true;
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    channelRecord.pad = pad;
    if (pad < 0 || pad >= numPads)
        return;
    const PadParameters* source = nullptr;
    if (inMultiMode (pads->getBankMultiMode (pad / padsPerBank)))
    {
        // Unlike the envelope and filter faders, the channel belongs to the voice of the selected
        // slot, not to the source pad of the bank.
        channelRecord.onMultiVoice = true;
        channelRecord.bank = pad / padsPerBank;
        channelRecord.slot = pad % padsPerBank;
        source = PadAddress::ofSlot (channelRecord.bank, channelRecord.slot).resolve (pads);
    }
    else
    {
        source = PadAddress::ofPad (pad).resolve (pads);
    }
    if (source != nullptr)
    {
        // Kept within 1..32, and the commit clamps the new values in the same way before it
        // compares.
        channelRecord.channel = juce::jlimit (1, 32, source->getLiveSnapshot().channelAssignment.get());
        channelRecord.group = juce::jlimit (1, 32, source->getLiveSnapshot().mixGroup.get());
    }
}

void PerformanceModeManager::commitChannelAssign()
{
    // Takes the record and leaves an inactive one behind, so a second commit in a row finds
    // nothing to do.
    const auto record = std::exchange (channelRecord, ChannelRecord {});
    if (! record.active || editHistory == nullptr || record.pad < 0 || record.pad >= numPads)
        return;
    // The address comes from the record and not from the selection, so the edit still reaches its
    // own pad after another one has been selected.
    const auto address = record.onMultiVoice ? PadAddress::ofSlot (record.bank, record.slot) : PadAddress::ofPad (record.pad);
    const auto* target = address.resolve (pads);
    if (target == nullptr)
        return;
    const auto channel = target->getLiveSnapshot().channelAssignment.get();
    const auto group = target->getLiveSnapshot().mixGroup.get();
    // The record holds the values clamped to 1..32: an untouched voice whose group reads 0
    // is no edit.
    if (juce::jlimit (1, 32, channel) == record.channel && juce::jlimit (1, 32, group) == record.group)
        return;
    auto command = record.onMultiVoice
                       ? std::make_unique<ChannelParamCommand> (pads, record.bank, record.slot, record.channel, channel, record.group, group)
                       : std::make_unique<ChannelParamCommand> (pads, record.pad, record.channel, channel, record.group, group);
    // The SP-1200 state is read at the commit, not when the record was opened.
    command->setApplyChannelVoicing (isSp1200On());
    editHistory->perform (command.release(), record.pad, "Channel Assign");
}

void PerformanceModeManager::setSelectedPadChannel (int channel)
{
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    if (currentMode != channelAssign || pad < 0 || pad >= numPads)
        return;
    // If the open record belongs to another pad, it is committed and a new one is started. This
    // has to happen before the write below, or the record would take the new channel for the old
    // one.
    if (! channelRecord.active || channelRecord.pad != pad)
    {
        commitChannelAssign();
        beginChannelAssign();
    }
    const auto address = channelRecord.onMultiVoice ? PadAddress::ofSlot (channelRecord.bank, channelRecord.slot) : PadAddress::ofPad (pad);
    // A live change only; the history hears of it when the mode or the pad selection changes. With
    // a limit of 8, channel 12 becomes 8.
    if (auto* target = address.resolve (pads))
        target->setChannelAssignment (juce::jlimit (1, channelLimit(), channel));
}

void PerformanceModeManager::stepSelectedPadChannel (int delta)
{
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    if (currentMode != channelAssign || pad < 0 || pad >= numPads)
        return;
    // As in setSelectedPadChannel, the record must hold the old channel before it is stepped.
    if (! channelRecord.active || channelRecord.pad != pad)
    {
        commitChannelAssign();
        beginChannelAssign();
    }
    const auto address = channelRecord.onMultiVoice ? PadAddress::ofSlot (channelRecord.bank, channelRecord.slot) : PadAddress::ofPad (pad);
    auto* target = address.resolve (pads);
    if (target == nullptr)
        return;
    const auto limit = channelLimit();
    // A channel above the limit counts as the limit: with SP-1200 mode on, a step up from 20
    // starts at 8 and wraps to 1.
    const auto current = juce::jlimit (1, limit, target->getLiveSnapshot().channelAssignment.get());
    // The remainder of a negative number is negative in C++, so the limit is added and the
    // remainder taken again. With a limit of 32, -1 becomes 31.
    const auto step = ((delta % limit) + limit) % limit;
    // Wraps in 1..limit by counting from 0 in between: from channel 1 with step 31 it is (1 + 31 +
    // 32 - 1) % 32 + 1 = 32, and one step up from 32 gives 1.
    target->setChannelAssignment (((current + step + limit - 1) % limit) + 1);
}

//==============================================================================
void PerformanceModeManager::toggleSelectedPadFilterBypass()
{
    if (currentMode != filters || pads == nullptr)
        return;
    const auto selected = pads->getSelectedPad();
    if (selected < 0 || selected >= numPads)
        return;
    // In a spread bank the bypass of the source pad is switched, the same pad the filter faders
    // edit.
    const auto pad = effectivePad (selected);
    auto* target = PadAddress::ofPad (pad).resolve (pads);
    if (target == nullptr)
        return;
    const auto& live = target->getLiveSnapshot();
    const auto section = filterSection;
    const auto old = section == 0 ? live.ssm2044Bypass.get() : (section == 1 ? live.chebyshevBypass.get() : live.multiFilterBypass.get());
    // Without a history the bypass is written straight to the pad. Otherwise nothing is written
    // here and the change is left to the command.
    if (editHistory == nullptr)
    {
        if (section == 0)
            target->setSsm2044Bypass (! old);
        else if (section == 1)
            target->setChebyshevBypass (! old);
        else
            target->setMultiFilterBypass (! old);
        return;
    }
    auto command = std::make_unique<FilterBypassCommand> (pads, pad, section, old, ! old);
    command->onChanged = [weak = juce::WeakReference<PerformanceModeManager> (this)]
    {
        // An undo from elsewhere brings the filter page back.
        if (auto* self = weak.get(); self != nullptr && self->currentMode != filters)
            self->setMode (filters);
    };
    editHistory->perform (command.release(), pad, bypassLabel (section));
}

void PerformanceModeManager::handleSelectionChanged()
{
    switch (currentMode)
    {
        case truncate:
            // A snap still waiting belongs to the point moved before the selection changed, so it
            // is cancelled before the new values are read.
            snapTimer.stopTimer();
            loadFaderValues();
            break;
        case envelope:
        // Only the stored values are refreshed; the reload handler is not called from here.
        case filters: loadFaderValues(); break;
        case channelAssign:
            // The commit writes up the pad that was left, using the address in its record, and the
            // begin then reads the new selection. Swapped, the begin would overwrite the old
            // record and its undo step would be lost.
            commitChannelAssign();
            beginChannelAssign();
            break;
        default: break;
    }
}

//==============================================================================
PerformanceModeManager::MultiEnableResult PerformanceModeManager::enableMultiPitch (int scaleIndex, bool useSp1200Default)
{
    // With the default requested, the given scale is ignored in favour of index 0 and a spread
    // left earlier may come back. An explicit scale is always built fresh, or the cache could
    // return another one.
    return enableMulti (static_cast<int> (MultiModeKind::multiPitch), useSp1200Default ? 0 : scaleIndex, useSp1200Default);
}

PerformanceModeManager::MultiEnableResult PerformanceModeManager::enableMultiLevel()
{
    // The level spread is built without a scale, so the 0 has no effect, and an earlier spread is
    // always looked up.
    return enableMulti (static_cast<int> (MultiModeKind::multiLevel), 0, true);
}

PerformanceModeManager::MultiEnableResult PerformanceModeManager::enableMultiChop()
{
    return enableMulti (static_cast<int> (MultiModeKind::multiChop), 0, true);
}

// Builds the state of the spread bank, swaps in the cached one if allowed and wraps the change in
// a command. Nothing is altered before the command runs, so each early return leaves the bank as
// it was.
PerformanceModeManager::MultiEnableResult PerformanceModeManager::enableMulti (int kind, int scaleIndex, bool lookInCache)
{
    // Checked first, since building a spread on top of another would take a voice slot for a
    // source pad.
    if (const auto busy = activeMultiBank(); busy != -1)
        return { 2, busy };
    if (pads == nullptr)
        return {};
    const auto pad = pads->getSelectedPad();
    if (pad < 0 || pad >= numPads)
        return {};
    const auto bank = pad / padsPerBank;
    const auto slot = pad % padsPerBank;
    auto* multi = pads->getBankMultiMode (bank);
    const auto* source = PadAddress::ofPad (pad).resolve (pads);
    if (multi == nullptr || source == nullptr)
        return { 1, bank };
    const auto hasSample = source->getSampleId().isNotEmpty();
    const auto pitchOnly = kind == static_cast<int> (MultiModeKind::multiPitch);
    // Level and chop need a sample, while pitch can also be spread from a pad that has only an
    // instrument.
    if (! hasSample && ! (pitchOnly && padHasInstrument (*pads, pad)))
        return { 1, bank };

    // The complete state from before, so the undo can put back whatever the bank held.
    const auto before = multi->captureState();
    BankMultiModeState after;
    if (kind == static_cast<int> (MultiModeKind::multiPitch))
        after = BankMultiMode::makeMultiPitchState (*source, slot, scaleIndex);
    else if (kind == static_cast<int> (MultiModeKind::multiLevel))
        after = BankMultiMode::makeMultiLevelState (*source, slot);
    else
        after = BankMultiMode::makeMultiChopState (*source, slot);

    // A spread left earlier for this source comes back as it was left.
    if (lookInCache)
        if (const auto stored = multi->lookupCache (slot, kind))
        {
            // The pad may have been edited since the spread was left. The trigger mode is
            // therefore taken from the pad as it is now, and so are the start, end and loop
            // points, except for a chop, whose voices keep the points they were stored with.
            const auto fresh = BankMultiMode::readVoiceValues (*source);
            after = *stored;
            for (auto& voice : after.instances)
            {
                voice.triggerMode = fresh.triggerMode;
                if (kind != static_cast<int> (MultiModeKind::multiChop))
                {
                    voice.startPoint = fresh.startPoint;
                    voice.endPoint = fresh.endPoint;
                    voice.loopPoint = fresh.loopPoint;
                }
            }
        }

    // Indexed by kind; 0 is the mode without a spread and gets no label.
    static const char* const labels[] = { "", "Multi-Pitch", "Multi-Level", "Multi-Chop" };
    auto command = std::make_unique<MultiModeCommand> (pads, bank, before, after);
    command->onChanged = [weak = juce::WeakReference<PerformanceModeManager> (this)]
    {
        if (auto* self = weak.get(); self != nullptr && self->onMultiModeChanged)
            self->onMultiModeChanged();
    };
    // With a history the command is handed over by release(). Without one it runs once here and is
    // destroyed on return, so there is no undo.
    if (editHistory != nullptr)
        editHistory->perform (command.release(), pad, labels[kind]);
    else
        command->perform();
    return { 0, bank };
}

// Leaves the spread through a command of its own, so an undo can bring it back. Returns false if
// the selected pad's bank is not spread.
bool PerformanceModeManager::exitMultiMode()
{
    const auto bank = activeMultiBank();
    // A bank of 0 or more already implies that there is a pad manager.
    auto* multi = bank >= 0 ? pads->getBankMultiMode (bank) : nullptr;
    if (multi == nullptr)
        return false;
    const auto captured = multi->captureState();
    // Stored before the mode is cleared, so enableMulti can find the edited voices under this
    // source and kind later.
    if (captured.activeMode != 0)
        multi->storeInCache (captured);
    // Only the active mode differs between the two states; voices and source pad stay in both.
    auto after = captured;
    after.activeMode = 0;
    auto command = std::make_unique<MultiModeCommand> (pads, bank, captured, after);
    command->onChanged = [weak = juce::WeakReference<PerformanceModeManager> (this)]
    {
        if (auto* self = weak.get(); self != nullptr && self->onMultiModeChanged)
            self->onMultiModeChanged();
    };
    // Filed under the source pad, which need not be the pad that is selected.
    if (editHistory != nullptr)
        editHistory->perform (command.release(), bank * padsPerBank + captured.sourcePad % padsPerBank, "Exit Multi");
    else
        command->perform();
    return true;
}
} // namespace tulo
