/*
 * Wraps another sample loader so that replacing or deleting a pad's content becomes an undoable
 * edit. A load is first refused if the pad is busy or memory is full; then begin captures the old
 * pad, the inner loader runs, and finish settles the pad and records the step. A serial number per
 * pad ties each result to its own load, so a result that comes after the load was abandoned is
 * dropped. Deleting a pad captures its state before and after and records the parts in one
 * transaction.
 */
#include "edit/UndoableSampleLoader.h"

#include "edit/EditHistory.h"
#include "edit/EffectChainCommand.h"
#include "edit/IPadInstrumentApplier.h"
#include "edit/PadLookup.h"
#include "edit/PadParamResetCommand.h"
#include "edit/SamplePoint.h"
#include "edit/effects/EffectsController.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <cmath>
#include <utility>

namespace tulo
{
namespace
{
    // The memory allowance is counted in samples at this rate; frame counts at other rates are
    // converted before they are compared with it.
    constexpr double machineRate = 26040.0;

    // 12 semitones give 2.0 and -12 give 0.5. A value that is not finite counts as no pitch
    // change, and the clamp keeps the ratio between 1/1024 and 1024.
    double pitchRatio (float semitones)
    {
        if (! std::isfinite (semitones) || semitones == 0.0f)
            return 1.0;
        return std::pow (2.0, juce::jlimit (-120.0, 120.0, static_cast<double> (semitones)) / 12.0);
    }

    // A rate of zero or less counts as the machine rate, which also keeps the conversions below
    // from dividing by it.
    bool atMachineRate (double rate) { return rate <= 0.0 || std::abs (rate - machineRate) <= 0.5; }

    // Rounds up, so a part of a sample costs a whole one: 1001 frames at 52080 are 500.5 and count
    // as 501.
    juce::int64 toMachineSamples (juce::int64 count, double rate)
    {
        if (count <= 0)
            return 0;
        if (atMachineRate (rate))
            return count;
        return static_cast<juce::int64> (std::ceil (static_cast<double> (count) * machineRate / rate));
    }

    // Rounds down, so that the frames kept do not cost more than the allowance: 501 machine
    // samples at 39060 are 751.5 and give 751 frames, which convert back to 501.
    juce::int64 fromMachineSamples (juce::int64 count, double rate)
    {
        if (count <= 0)
            return 0;
        if (atMachineRate (rate))
            return count;
        return static_cast<juce::int64> (std::floor (static_cast<double> (count) * rate / machineRate));
    }

    /** What a saved project keeps as the pad's source and names the pad by: the file's name. */
    juce::String sourceOf (const juce::URL& source)
    {
        if (source.isLocalFile())
            return source.getLocalFile().getFileName();
        // Leaves out the query parameters, then takes what follows the last slash and decodes it:
        // "kick%20one.wav" becomes "kick one.wav".
        const auto text = source.toString (false);
        return juce::URL::removeEscapeChars (text.fromLastOccurrenceOf ("/", false, false));
    }
} // namespace

UndoableSampleLoader::UndoableSampleLoader (ISampleLoader& innerLoader, IPadManager& pads, IEditorPlayback* cutter)
    : inner (innerLoader),
      padManager (pads),
      voiceCutter (cutter),
      liveness (std::make_shared<Liveness>())
{
    // Asynchronous callbacks hold this cell weakly instead of the loader itself, so one that
    // arrives after destruction finds no loader to call.
    liveness->loader = this;
}

UndoableSampleLoader::~UndoableSampleLoader()
{
    liveness->loader = nullptr;
}

bool UndoableSampleLoader::isPadBusy (int pad) const
{
    return inRange (pad) && busy[(size_t) pad];
}

// Only a pad that already holds a sample or an instrument has something to go back to; a load into
// an empty pad makes no undo step.
bool UndoableSampleLoader::isRecordable (int pad) const
{
    if (! inRange (pad))
        return false;
    const auto* parameters = padManager.getPadParametersByIndex (pad);
    return parameters != nullptr && (parameters->getSampleId().isNotEmpty() || padHasInstrument (padManager, pad));
}

// Applies only when the hooks are set and the memory mode is not 0. An allowance of 3 or less
// refuses the load, 4 lets it through. Callers ask before begin, so a refusal leaves no busy mark
// or token behind.
std::optional<LoadResult> UndoableSampleLoader::memoryRefusal (int pad) const
{
    if (! memoryHooks.memoryMode || memoryHooks.memoryMode() == 0 || ! memoryHooks.allowanceForPad)
        return std::nullopt;
    if (memoryHooks.allowanceForPad (pad) > 3)
        return std::nullopt;
    if (memoryHooks.onMemoryFull)
        memoryHooks.onMemoryFull();
    return LoadResult::failure ("MEMORY FULL!");
}

// Must run before the inner loader, because the snapshot has to show the pad as it was. The token
// is also kept per pad, so that abandonLoad can report the load without its Start.
UndoableSampleLoader::Start UndoableSampleLoader::begin (int pad)
{
    Start start;
    if (isRecordable (pad))
    {
        start.recordable = true;
        start.before = PadEditCommand::captureSnapshot (*padManager.getPadParametersByIndex (pad));
        if (onLoadStarted)
            start.token = onLoadStarted ("Load Sample " + padLabel (pad));
    }
    if (inRange (pad))
    {
        busy[(size_t) pad] = true;
        start.serial = ++loadSerial[(size_t) pad];
        pendingToken[(size_t) pad] = start.token;
    }
    return start;
}

void UndoableSampleLoader::finish (int pad, const Start& start, const LoadResult& result, const juce::String& source)
{
    if (inRange (pad))
    {
        // An abandoned load has a newer serial: if it began as 5, abandonLoad made it 6. That call
        // has also reported the token, so nothing is left to do here.
        if (start.serial != loadSerial[(size_t) pad])
            return;
        busy[(size_t) pad] = false;
        pendingToken[(size_t) pad].reset();
    }
    if (! result.ok && start.token.has_value() && onLoadFailed)
        onLoadFailed (*start.token);
    if (! result.ok)
        return;

    // The pad is named after its source: the loaded file's, from the moment it is in.
    if (const auto* parameters = padManager.getPadParametersByIndex (pad); parameters != nullptr && source.isNotEmpty())
        juce::ValueTree (parameters->getTree()).setProperty (ids::sampleSource, source, nullptr);

    // Both steps come before the second snapshot, so that it is taken from the pad in its final
    // state.
    clearInstrument (pad);
    fitSampleToMemory (pad);

    if (! start.recordable || history == nullptr)
        return;
    auto after = PadEditCommand::captureSnapshot (*padManager.getPadParametersByIndex (pad));
    // The same sample on a pad without an instrument changed nothing worth a step. If an
    // instrument was there, its removal is still recorded.
    if (after.sampleId == start.before.sampleId && ! start.before.instrument.isValid())
        return;
    auto command = std::make_unique<PadEditCommand> (&padManager, voiceCutter, pad, start.before, std::move (after));
    command->setInstrumentController (instrumentController);
    command->setRefreshRedoOnUndo (true);
    history->perform (command.release(), pad, "Load Sample");
}

LoadResult UndoableSampleLoader::loadSampleToPad (int pad, const juce::File& file)
{
    if (isPadBusy (pad))
        return LoadResult::failure ("pad busy");
    if (auto refusal = memoryRefusal (pad))
        return *refusal;

    const auto start = begin (pad);
    const auto result = inner.loadSampleToPad (pad, file);
    finish (pad, start, result, file.getFileName());
    return result;
}

void UndoableSampleLoader::assignSampleToPadAsync (int pad, const juce::URL& source, std::function<void (LoadResult)> onDone)
{
    if (isPadBusy (pad))
    {
        if (onDone)
            onDone (LoadResult::failure ("pad busy"));
        return;
    }
    if (auto refusal = memoryRefusal (pad))
    {
        if (onDone)
            onDone (*refusal);
        return;
    }

    auto start = begin (pad);
    std::weak_ptr<Liveness> alive = liveness;
    // The callback owns its Start and the source's name, as this call may have returned by then.
    // onDone gets the result even when the loader is gone or finish dropped the load.
    inner.assignSampleToPadAsync (pad, source, [alive, pad, start = std::move (start), name = sourceOf (source), onDone = std::move (onDone)] (LoadResult result)
                                  {
                                      if (const auto cell = alive.lock(); cell != nullptr && cell->loader != nullptr)
                                          cell->loader->finish (pad, start, result, name);
                                      if (onDone)
                                          onDone (result); });
}

void UndoableSampleLoader::clearPadSample (int pad)
{
    inner.clearPadSample (pad);
    abandonLoad (pad);
}

void UndoableSampleLoader::abandonLoad (int pad)
{
    if (! isPadBusy (pad))
        return;
    busy[(size_t) pad] = false;
    ++loadSerial[(size_t) pad];
    // The stored token is emptied before the callback runs, so the same load cannot be reported
    // twice.
    if (const auto token = std::exchange (pendingToken[(size_t) pad], std::nullopt); token.has_value() && onLoadFailed)
        onLoadFailed (*token);
}

void UndoableSampleLoader::clearInstrument (int pad)
{
    if (instrumentController != nullptr && padHasInstrument (padManager, pad))
        instrumentController->applyInstrumentState (pad, juce::ValueTree());
}

// Shortens the pad's window, not the audio, when it needs more than the allowance. With 100000
// frames at 52080, no pitch and the full window, 50000 samples are needed; an allowance of 20000
// keeps 40000 frames and puts the end point at 0.4.
void UndoableSampleLoader::fitSampleToMemory (int pad)
{
    const auto& hooks = memoryHooks;
    if (! hooks.memoryMode || hooks.memoryMode() == 0 || ! hooks.allowanceForPad || ! hooks.sampleFramesOfPad || ! hooks.engineRate)
        return;
    auto* parameters = padManager.getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return;
    const auto frames = hooks.sampleFramesOfPad (pad);
    if (frames <= 0)
        return;

    const auto& live = parameters->getLiveSnapshot();
    // Pitch scales the rate: 12 semitones up double it, so the same frames need half the
    // allowance.
    const auto ratio = pitchRatio (live.turntableCleanPitch.get());
    auto rate = hooks.engineRate();
    if (rate <= 0.0)
        rate = machineRate;
    if (ratio > 0.0)
        rate *= ratio;

    const auto frameOf = [frames] (float point)
    { return juce::jlimit<juce::int64> (0, frames, static_cast<juce::int64> (std::round (static_cast<double> (point) * frames))); };
    const auto s = frameOf (live.startPoint.get());
    const auto e = frameOf (live.endPoint.get());
    // The end point may lie before the start point, so the length is taken without its sign.
    const auto needed = toMachineSamples (std::abs (e - s), rate);
    const auto available = static_cast<juce::int64> (hooks.allowanceForPad (pad));
    if (needed <= available)
        return;

    // The shortened window is counted from frame 0, wherever the start point was. The coarse and
    // fine faders are derived from the same frames so that they agree with the points.
    const auto kept = static_cast<int> (juce::jlimit<juce::int64> (0, frames, fromMachineSamples (available, rate)));
    const auto [startCoarse, startFine] = samplePoint::startToCoarseFine (0, frames);
    const auto [endCoarse, endFine] = samplePoint::endToCoarseFine (kept, frames);
    parameters->setStartPoint (0.0f);
    parameters->setEndPoint (static_cast<float> (kept) / static_cast<float> (frames));
    parameters->setCoarseStartFader (startCoarse);
    parameters->setFineStartFader (startFine);
    parameters->setCoarseEndFader (endCoarse);
    parameters->setFineEndFader (endFine);
}

void UndoableSampleLoader::deletePadSample (int pad)
{
    if (isPadBusy (pad))
        return;
    if (! isRecordable (pad))
    {
        inner.clearPadSample (pad);
        return;
    }

    if (onLoadStarted)
        onLoadStarted ("Delete " + padLabel (pad));

    auto& parameters = *padManager.getPadParametersByIndex (pad);
    // Both captures must precede the changes below, which overwrite what they read.
    auto beforeRecord = PadEditCommand::captureSnapshot (parameters);
    auto beforeValues = PadParamValues::capture (parameters);

    juce::ValueTree oldChain, newChain;
    if (effectsController != nullptr)
    {
        const auto chain = effectsController->chainTree (EffectChainTarget::pad, pad);
        if (chain.isValid() && chain.getNumChildren() > 0)
        {
            // Copies, because the live chain is about to be replaced. The new chain keeps the root
            // and loses its children; a pad without effects leaves both trees invalid, and no
            // chain edit is recorded.
            oldChain = chain.createCopy();
            newChain = chain.createCopy();
            newChain.removeAllChildren (nullptr);
            effectsController->replaceChainTree (EffectChainTarget::pad, pad, newChain);
        }
    }

    clearInstrument (pad);
    inner.clearPadSample (pad);
    parameters.ensureDefaults (true);
    parameters.clearRegions();
    parameters.clearCuePoints();

    auto afterRecord = PadEditCommand::captureSnapshot (parameters);
    auto afterValues = PadParamValues::capture (parameters);

    // Without a history the pad is still deleted, only not undoable. Returning here, before the
    // transaction opens, keeps each begin matched by its end.
    if (history == nullptr)
        return;
    const juce::String label ("Delete Pad");
    history->beginTransaction (label);
    auto edit = std::make_unique<PadEditCommand> (&padManager, voiceCutter, pad, std::move (beforeRecord), std::move (afterRecord));
    edit->setInstrumentController (instrumentController);
    history->perform (edit.release(), pad, label);
    history->perform (new PadParamResetCommand (&padManager, pad, beforeValues, afterValues), pad, label);
    if (oldChain.isValid())
        history->perform (new EffectChainCommand (effectsController, 0, pad, oldChain, newChain), pad, label);
    history->endTransaction();
}
} // namespace tulo
