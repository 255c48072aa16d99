/*
 * Turns fader moves into live pad edits and a finished grab into one entry in the edit history. A
 * move is clamped, stored in faderValues, applied to the target of the current mode and then
 * reported to the listeners; loadFaderValues runs the mapping the other way, from the pads to the
 * faders. A gesture brackets the moves: the begin notes the value the pad holds, and the end
 * compares it with the value reached and builds a command if they differ. The begin must therefore
 * come before the first move. Tune, mix and pan are worked out here, while truncate, envelope,
 * filter and effect modes branch off to functions of their own at each of these stages.
 */
#include "PerformanceModeManager.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadAddress.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Parameter kinds as FaderParamCommand takes them. commitGesture counts on from tuneKind, so
    // mix is 1 and pan is 2.
    constexpr int tuneKind = 0;
    constexpr int decayKind = 4;
    // The top of the 0..31 decay range, which counts as a decay that is not shortened.
    constexpr int fullDecay = 31;

    // Guards the indexing of faderValues, so it has to run before a fader number from outside is
    // used.
    bool validFader (int fader) noexcept { return fader >= 0 && fader < PerformanceModeManager::numFaders; }

    // Fader 64 is the centre, which leaves 64 steps below it and 63 above; scaling each half on
    // its own lets 0 reach -16 and 127 reach +16 exactly. The result is a whole number: 32 gives
    // -8, and 63 to 65 all give 0.
    float tuneFromFader (int v)
    {
        return static_cast<float> (v <= 64 ? std::round (16.0 * v / 64.0 - 16.0) : std::round ((v - 64) / 63.0 * 16.0));
    }

    // Split at 64 like the tune, but not rounded: 0 is -1, 64 is exactly 0 and 127 is 1.
    float panFromFader (int v) { return v <= 64 ? static_cast<float> (v) / 64.0f - 1.0f : static_cast<float> (v - 64) / 63.0f; }

    // Undoes tuneFromFader up to its rounding: fader 100 gives pitch 9, and pitch 9 comes back as
    // 35 + 64 = 99. A pitch beyond -16..16 lands on the end of the fader.
    int faderFromTune (float pitch)
    {
        const auto p = juce::jlimit (-16.0, 16.0, static_cast<double> (pitch));
        return p <= 0.0 ? juce::roundToInt ((p + 16.0) / 16.0 * 64.0) : juce::roundToInt (p / 16.0 * 63.0) + 64;
    }

    // The inverse of panFromFader, with the same unequal halves, so a centred pan returns to 64.
    int faderFromPan (float value)
    {
        const auto p = juce::jlimit (-1.0, 1.0, static_cast<double> (value));
        return p <= 0.0 ? juce::roundToInt ((p + 1.0) * 64.0) : juce::roundToInt (p * 63.0) + 64;
    }

    /** In the fader modes a slot of a bank in multi mode edits that bank's voice, not its pad. */
    PadAddress faderTarget (IPadManager& pads, int fader)
    {
        const auto bank = pads.getActiveBank();
        const auto* multi = pads.getBankMultiMode (bank);
        if (multi != nullptr && multi->getActiveMode() != 0)
            return PadAddress::ofSlot (bank, fader);
        return PadAddress::ofPad (bank * padsPerBank + fader);
    }

    /** The pitch, volume or pan that a fader mode edits. */
    float readFaderParameter (const PadParameters& pad, int mode)
    {
        // Both the start and the end value of a gesture are read through here, so commitGesture
        // can compare them directly.
        const auto& live = pad.getLiveSnapshot();
        switch (mode)
        {
            case PerformanceModeManager::tune: return live.pitch.get();
            case PerformanceModeManager::mix: return live.volume.get();
            case PerformanceModeManager::pan: return live.pan.get();
            default: return 0.0f;
        }
    }
} // namespace

PerformanceModeManager::PerformanceModeManager() = default;

// Only the address is kept, so the pad manager must outlive this object.
PerformanceModeManager::PerformanceModeManager (IPadManager& padManager) : pads (&padManager) {}

PerformanceModeManager::~PerformanceModeManager() = default;

void PerformanceModeManager::setMode (int newMode)
{
    // Setting the current mode again does nothing at all: no commit, no reset of a page and no
    // notification.
    if (newMode == currentMode || newMode < 0 || newMode >= numModes)
        return;
    // The channel edit is closed while its mode is still current, and a new one is opened only
    // after the switch.
    if (currentMode == channelAssign)
        commitChannelAssign();
    currentMode = newMode;
    if (currentMode == channelAssign)
        beginChannelAssign();
    // The filter page starts at the first section whenever the mode is entered.
    if (currentMode == filters)
        filterSection = 0;
    if (currentMode == masterEffects || currentMode == padEffects)
    {
        fxSlot = 0;
        fxParamFocus = 0;
    }
    notifyModeChanged();
}

void PerformanceModeManager::cycleFaderMode()
{
    // This path does not go through setMode, so it has to close an open channel edit itself.
    if (currentMode == channelAssign)
        commitChannelAssign();
    switch (currentMode)
    {
        case tune: currentMode = mix; break;
        case mix: currentMode = pan; break;
        case pan: currentMode = none; break;
        default: currentMode = tune; break;
    }
    notifyModeChanged();
}

void PerformanceModeManager::notifyModeChanged()
{
    // A copy, so a listener may leave while it is told.
    for (auto* listener : std::vector<Listener*> (listeners))
        listener->performanceModeChanged (currentMode);
    // The mode is read again for each call, so if a listener switches the mode, those after it
    // hear the newer one.
    for (auto* listener : std::vector<PerformanceModeSource::Listener*> (sourceListeners))
        listener->performanceModeChanged (currentMode);
}

void PerformanceModeManager::setFaderValue (int fader, int value)
{
    if (! validFader (fader) || truncatePromptOpen)
        return;
    // The focus moves before the value is applied, so the listeners told below already find the
    // moved fader in focus.
    if (currentMode == masterEffects || currentMode == padEffects)
        fxParamFocus = fader;
    const auto stored = juce::jlimit (0, maxFaderValue, value);
    // Stored before it is applied, because applying may overwrite this entry; the final value is
    // read back for the listeners.
    faderValues[static_cast<size_t> (fader)] = stored;
    applyFaderValue (fader, stored);
    // The choice and sidechain faders snap their stored value to the step they took.
    const auto reported = faderValues[static_cast<size_t> (fader)];
    for (auto* listener : std::vector<Listener*> (listeners))
        listener->faderValueChanged (fader, reported);
}

int PerformanceModeManager::faderValue (int fader) const noexcept
{
    return validFader (fader) ? faderValues[static_cast<size_t> (fader)] : 0;
}

bool PerformanceModeManager::isSp1200On() const
{
    return readSp1200Mode && readSp1200Mode() != 0;
}

void PerformanceModeManager::applyFaderValue (int fader, int value)
{
    switch (currentMode)
    {
        case truncate: applyTruncateFader (fader, value); return;
        case envelope: applyEnvelopeFader (fader, value); return;
        case filters: applyFilterFader (fader, value); return;
        case masterEffects:
        case padEffects: applyFxFader (fader, value); return;
        default: break;
    }
    // Modes without a fader parameter, such as channel assignment or sampling, end here with the
    // value merely stored.
    if (pads == nullptr || ! isFaderMode())
        return;
    // Resolved anew on every move, so a move always reaches the bank that is active now.
    const auto address = faderTarget (*pads, fader);
    auto* target = address.resolve (pads);
    if (target == nullptr)
        return;

    switch (currentMode)
    {
        case tune:
        {
            // The pitch is written first. In SP-1200 mode a result other than 0 then puts the
            // decay of a pad, but not of a multi voice, back to 31; recordGesture has kept the old
            // decay for the undo.
            const auto pitch = tuneFromFader (value);
            target->setPitch (pitch);
            // An SP-1200 pad cannot carry a tune and a shortened decay at once.
            if (! address.bySlot && isSp1200On() && pitch != 0.0f && target->getLiveSnapshot().decayTime.get() != fullDecay)
                target->setDecayTime (fullDecay);
            break;
        }
        case mix: target->setVolume (static_cast<float> (value) / static_cast<float> (maxFaderValue)); break;
        case pan: target->setPan (panFromFader (value)); break;
        default: break;
    }
}

void PerformanceModeManager::loadFaderValues()
{
    // These modes take no fader input, so the faders rest at 0.
    if (currentMode >= sampling)
    {
        faderValues.fill (0);
        return;
    }
    switch (currentMode)
    {
        case truncate: loadTruncateFaders(); return;
        case envelope: loadEnvelopeFaders(); return;
        case filters: loadFilterFaders(); return;
        case masterEffects:
        case padEffects: loadFxFaders(); return;
        default: break;
    }
    // Without a fader parameter the previous values stay in place.
    if (pads == nullptr || ! isFaderMode())
        return;

    for (int fader = 0; fader < numFaders; ++fader)
    {
        const auto* target = faderTarget (*pads, fader).resolve (pads);
        // A slot that resolves to nothing keeps the value its fader had.
        if (target == nullptr)
            continue;
        const auto value = readFaderParameter (*target, currentMode);
        int position = 0;
        if (currentMode == tune)
            position = faderFromTune (value);
        else if (currentMode == mix)
            position = juce::roundToInt (juce::jlimit (0.0f, 1.0f, value) * static_cast<float> (maxFaderValue));
        else
            position = faderFromPan (value);
        faderValues[static_cast<size_t> (fader)] = juce::jlimit (0, maxFaderValue, position);
    }
}

int PerformanceModeManager::faderChoiceCount (int fader) const
{
    const auto resolved = resolveFxFader (fader);
    if (! resolved.has_value())
        return 0;
    // The wet/dry fader falls through to 0 below, as a continuous one does.
    if (resolved->kind == FxFader::sidechain)
        return 65;
    return resolved->kind == FxFader::parameter ? resolved->choices : 0;
}

juce::String PerformanceModeManager::faderLabel (int fader) const
{
    const auto resolved = resolveFxFader (fader);
    if (! resolved.has_value())
        return {};
    if (resolved->kind == FxFader::sidechain)
        return "SIDECHAIN";
    if (resolved->kind == FxFader::wetDry)
        return "WET/DRY";
    return resolved->paramId.toUpperCase();
}

void PerformanceModeManager::stepFilterSection (int delta)
{
    if (currentMode != filters || delta == 0)
        return;
    const auto next = juce::jlimit (0, 2, filterSection + (delta > 0 ? 1 : -1));
    // A step beyond section 0 or 2 ends here, without a reload.
    if (next == filterSection)
        return;
    // The section has to change before the reload, which reads it to choose the parameters.
    filterSection = next;
    loadFaderValues();
    if (onFaderValuesReloaded)
        onFaderValuesReloaded();
}

void PerformanceModeManager::beginFaderGesture (int fader)
{
    if (! validFader (fader) || truncatePromptOpen)
        return;
    // A nested begin only raises the depth, so the start value of the outer gesture survives.
    if (gestureDepth > 0 && gestureFader == fader)
    {
        ++gestureDepth;
        return;
    }
    // A grab of another fader drops the unfinished gesture; its live change stays.
    resetGesture();
    gestureFader = fader;
    // The depth counts even if recordGesture finds nothing to record, so the matching end still
    // balances it.
    gestureDepth = 1;
    recordGesture (fader);
}

void PerformanceModeManager::recordGesture (int fader)
{
    switch (currentMode)
    {
        case truncate: recordTruncateGesture (fader); return;
        case envelope:
        case filters: recordPadGesture (fader); return;
        case masterEffects:
        case padEffects: recordFxGesture (fader); return;
        default: break;
    }
    if (pads == nullptr || ! isFaderMode())
        return;
    const auto address = faderTarget (*pads, fader);
    const auto* target = address.resolve (pads);
    if (target == nullptr)
        return;

    Gesture g;
    g.fader = fader;
    g.mode = currentMode;
    g.bank = pads->getActiveBank();
    g.onMultiVoice = address.bySlot;
    // The history files a voice edit under the source pad of the bank. faderTarget yields a slot
    // only if the multi object exists, so the pointer is not null here.
    g.pad = address.bySlot ? g.bank * padsPerBank + pads->getBankMultiMode (g.bank)->getSourcePad() % padsPerBank : address.pad;
    g.startValue = readFaderParameter (*target, currentMode);
    // A tune move may also change the decay, so its start is kept and one undo can restore both.
    if (currentMode == tune && ! address.bySlot && isSp1200On())
    {
        g.coupled = true;
        g.coupledStart = static_cast<float> (target->getLiveSnapshot().decayTime.get());
    }
    gesture = g;
}

void PerformanceModeManager::endFaderGesture (int fader)
{
    if (gestureDepth == 0)
        return;
    if (fader != gestureFader)
    {
        // Released on another fader than the one grabbed: nothing is recorded.
        resetGesture();
        gestureFader = -1;
        gestureDepth = 0;
        return;
    }
    if (--gestureDepth > 0)
        return;
    // The grab is over before the commit runs, so whatever the commit calls sees no active
    // gesture.
    gestureFader = -1;
    if (! gesture.has_value())
        return;
    if (gesture->truncate)
        finalizeTruncateGesture (fader);
    else if (gesture->effect)
        commitFxGesture();
    else if (gesture->mode == envelope || gesture->mode == filters)
        commitPadGesture();
    else
        commitGesture();
}

void PerformanceModeManager::commitGesture()
{
    // Copied and cleared first, so the member is already free when the history runs the command.
    const auto g = *gesture;
    gesture.reset();
    // A change of mode or bank during the grab means no undo step; the live change stays on the
    // pad.
    if (pads == nullptr || g.mode != currentMode || g.bank != pads->getActiveBank())
        return;

    const auto address = g.onMultiVoice ? PadAddress::ofSlot (g.bank, g.fader) : PadAddress::ofPad (g.pad);
    const auto* target = address.resolve (pads);
    // A target that no longer resolves reads as unchanged, which leads to the return below.
    const auto now = target != nullptr ? readFaderParameter (*target, g.mode) : g.startValue;
    const auto decayNow = target != nullptr ? static_cast<float> (target->getLiveSnapshot().decayTime.get()) : g.coupledStart;
    const auto coupledChanged = g.coupled && decayNow != g.coupledStart;
    if ((now == g.startValue && ! coupledChanged) || editHistory == nullptr)
        return;

    // Tune, mix and pan are 1, 2 and 3 as modes and become kinds 0, 1 and 2.
    const auto kind = tuneKind + (g.mode - tune);
    auto command = g.onMultiVoice ? std::make_unique<FaderParamCommand> (pads, g.bank, g.fader, kind, g.startValue, now)
                                  : std::make_unique<FaderParamCommand> (pads, g.pad, kind, g.startValue, now);
    if (coupledChanged)
        command->setSecond (decayKind, g.coupledStart, decayNow);
    const auto mode = g.mode;
    // The command stays in the history and may outlive this object, hence the weak reference.
    command->onChanged = [weak = juce::WeakReference<PerformanceModeManager> (this), mode]
    {
        // An undo shows the faders of the mode it belongs to.
        if (auto* self = weak.get())
        {
            self->setMode (mode);
            if (self->onFaderValuesReloaded)
                self->onFaderValuesReloaded();
        }
    };
    editHistory->perform (command.release(), g.pad, FaderParamCommand::labelFor (kind));
}

void PerformanceModeManager::addListener (Listener* listener)
{
    // Duplicates are not filtered: a listener added twice is told twice.
    if (listener != nullptr)
        listeners.push_back (listener);
}

void PerformanceModeManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void PerformanceModeManager::addListener (PerformanceModeSource::Listener* listener)
{
    if (listener != nullptr)
        sourceListeners.push_back (listener);
}

void PerformanceModeManager::removeListener (PerformanceModeSource::Listener* listener)
{
    sourceListeners.erase (std::remove (sourceListeners.begin(), sourceListeners.end(), listener), sourceListeners.end());
}
} // namespace tulo
