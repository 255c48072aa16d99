/*
 * Joins the turntable's view model to the audio engine's deck and the turntable component to that
 * model. User actions pass from the component through the model into hooks that set the deck,
 * while position, motion and sample data are read back through other hooks. The master control is
 * looked up at each use because it may be absent. What bindModel registers with the pad manager is
 * taken back by release, so the two calls belong together.
 */
#include "ui/machine/TurntableBinder.h"

#include "edit/PadLookup.h"
#include "edit/UndoableSampleLoader.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/turntable/TurntableViewModel.h"

namespace tulo
{
// Hooks capture the engine, deck and processor by reference, so these must stay alive as long as
// the model can call them.
void TurntableBinder::bindModel (TurntableViewModel& model, const Machine& machine)
{
    auto& processor = machine.processor;
    auto& engine = processor.getAudioEngine();
    auto& deck = engine.getTurntable();
    model.setPadManager (&processor.getPadManager());
    model.setStateTree (processor.getProjectState().getChildWithName (ids::turntable));

    // The hooks keep the model free of engine types: it calls these functions and never names the
    // deck.
    TurntableViewModel::EngineHooks hooks;
    // Off lets the platter run down by itself: the deck has no brake of its own.
    hooks.setMotorOn = [&deck] (bool on)
    { on ? deck.start() : deck.switchOff(); };
    hooks.setPlatterTouch = [&deck] (bool held, float speed)
    { deck.setHand (held, speed); };
    hooks.setDeckPad = [&engine] (int pad)
    { engine.setTurntablePad (pad); };
    hooks.platterPhase = [&deck]
    { return deck.getDeckPlatterPhase(); };
    hooks.applyEngaged = [&engine] (bool engaged)
    { engine.setTurntableEngaged (engaged); };
    // Control values are clamped to 0 to 1 before they are stored in the deck, so 1.2 is stored as
    // 1.0 and -0.1 as 0.0.
    hooks.applyCrossfaderPosition = [&deck] (float value)
    { deck.crossfaderPosition.store (juce::jlimit (0.0f, 1.0f, value)); };
    hooks.applyCrossfaderCurve = [&deck] (float value)
    { deck.crossfaderCurve.store (juce::jlimit (0.0f, 1.0f, value)); };
    hooks.applyCrossfaderHamster = [&deck] (bool reverse)
    { deck.crossfaderHamster.store (reverse); };
    // Channel 0 is the deck; any other number sets the main channel.
    hooks.applyUpfader = [&deck] (int channel, float value)
    { (channel == 0 ? deck.upfaderDeck : deck.upfaderMain).store (juce::jlimit (0.0f, 1.0f, value)); };
    hooks.applyEq = [&deck] (int deckIndex, int band, float value)
    {
        // The unsigned casts check both ends at once: -1 becomes a huge value and is refused like
        // 2 for the deck or 3 for the band, so the array below is never indexed out of range.
        if (static_cast<unsigned> (deckIndex) > 1u || static_cast<unsigned> (band) > 2u)
            return;
        auto& knobs = deckIndex == 0 ? deck.deckEqKnobs : deck.mainEqKnobs;
        knobs[static_cast<size_t> (band)].store (juce::jlimit (0.0f, 1.0f, value));
    };
    hooks.playPosition = [&deck]
    { return deck.getDeckPlayPosition(); };
    // One platter revolution, in samples, is the distance given for each half of the view.
    hooks.viewHalfSpan = [&deck]
    { return deck.getDeckSamplesPerRevolution(); };
    hooks.seekTo = [&deck] (juce::int64 sample)
    { deck.cue (sample); };
    hooks.isPlatterMoving = [&deck]
    { return deck.isPlatterMoving(); };
    // The model owns its hooks, so the hook may hold the model itself.
    hooks.boundPadSample = [&processor, &engine, &model]
    {
        TurntableViewModel::BoundPadSample bound;
        const auto pad = model.selectedPad();
        if (pad < 0)
            return bound;
        const auto id = effectiveSampleIdForPad (processor.getPadManager(), pad);
        if (id.isEmpty())
            return bound;
        auto& cache = engine.getSampleCache();
        bound.buffer = cache.find (id);
        bound.sampleRate = cache.sourceRateFor (id);
        // An id whose audio is not in the cache gives a null buffer with length 0, so callers must
        // check the buffer and not just the id.
        bound.numSamples = bound.buffer != nullptr ? bound.buffer->getNumSamples() : 0;
        return bound;
    };
    model.setEngineHooks (std::move (hooks));

    TurntableViewModel::AnalysisHooks analysis;
    // The getter is copied into the hook instead of a panel pointer, so a panel created or removed
    // later is noticed; without one the request does nothing.
    analysis.requestAnalysis = [masterControl = machine.masterControl] (int pad)
    {
        if (auto* panel = masterControl())
            panel->getPadAnalysis().requestAnalysis (pad);
    };
    analysis.isAnalysing = [masterControl = machine.masterControl] (int pad)
    {
        auto* panel = masterControl();
        // A missing panel or an invalid pad counts as not analysing.
        return panel != nullptr && validPad (pad) && panel->getPadAnalysis().isAnalysisPending (pad);
    };
    model.setAnalysisHooks (std::move (analysis));
    // The pad manager now calls the model on its changes, so release must run before the model is
    // destroyed.
    processor.getPadManager().addListener (&model);
}

void TurntableBinder::bindDeck (TurntableComponent& deck, TurntableViewModel& model, const Machine& machine)
{
    auto& processor = machine.processor;
    deck.setViewModel (&model);
    deck.onLoadSound = [&model, masterControl = machine.masterControl]
    {
        // The pad is read when the command is given, not when the deck is bound.
        const auto pad = model.selectedPad();
        if (auto* panel = masterControl(); panel != nullptr && pad >= 0)
            panel->loadSound (pad);
    };
    deck.onFilesDropped = [&processor, &model, &deck] (const juce::StringArray& files)
    {
        // The pad is fixed at the drop, so a selection change during the asynchronous load does
        // not redirect it.
        const auto pad = model.selectedPad();
        if (pad < 0)
            return;
        for (const auto& name : files)
        {
            // Unsupported files are skipped until the first audio or video file, which is the one
            // loaded: a text file followed by two WAV files loads the first WAV.
            if (! fileTypes::isAudioFile (name) && ! fileTypes::isVideoFile (name))
                continue;
            const auto source = name.contains ("://") ? juce::URL (name) : juce::URL (juce::File (name));
            // The model outlives the deck, so a deck still there has its model.
            processor.getUndoableSampleLoader().assignSampleToPadAsync (pad, source, [&model, safe = juce::Component::SafePointer<TurntableComponent> (&deck)] (LoadResult)
                                                                        {
                                                                            // The load may finish after the deck is gone; the
                                                                            // safe pointer is then null, and neither it nor the
                                                                            // model is touched.
                                                                            if (safe == nullptr)
                                                                                return;
                                                                            // The refresh follows whatever the load's outcome,
                                                                            // since the result is not looked at here.
                                                                            model.broadcastStateChanged();
                                                                            safe->repaint(); });
            return;
        }
    };
    // No platter hold survives the closed deck.
    deck.onClose = [&model]
    { model.scratch (false, 0.0f); };
    // The setting is read from the store on each call, so a changed default applies without
    // binding again.
    deck.reverseCrossfaderDefault = [&processor]
    { return static_cast<bool> (processor.getSettingsStore().get (ids::reverseCrossfader)); };
    deck.setControlRegistry (&processor.getControlRegistry());
    deck.setMidiAssignController (&processor.getMidiAssign());
    deck.setHelpModeViewModel (&machine.helpMode);
}

// Undoes the parts of bindModel that reach beyond the engine: the analysis hooks, which hold the
// master control getter, and the listener. The engine hooks stay set, so the engine must still
// exist while this runs.
void TurntableBinder::release (TurntableViewModel& model, PluginProcessor& processor)
{
    model.setAnalysisHooks ({});
    processor.getPadManager().removeListener (&model);
    model.stop();
}

// The deck opens and closes through its own openDeck and closeDeck.
ViewRow TurntableBinder::row (TurntableComponent& deck, ViewRow::FitToView fit, ViewRow::MenuEntry menu)
{
    return ViewRow::fitted (
        ViewId::turntable, deck, fit, [&deck]
        { deck.openDeck(); },
        [&deck]
        { deck.closeDeck(); },
        7, menu);
}
} // namespace tulo
