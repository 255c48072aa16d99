/*
 * Builds the turntable's model and deck, connects them to the audio engine and the project, and
 * stops the model again at the end. The model reaches the engine's deck through a set of small
 * hooks, while the deck component talks to the model and the processor. The model has to be made
 * first, since the deck is handed a pointer to it. Release must run while the engine is alive,
 * because it still drives the motor and the platter through those hooks.
 */
#include "ui/machine/MachineView.h"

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
#include "ui/face/FaceTopComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/turntable/TurntableViewModel.h"

void MachineView::makeTurntableModel()
{
    auto& engine = processor.getAudioEngine();
    auto& deck = engine.getTurntable();
    turntableModel = std::make_unique<tulo::TurntableViewModel>();
    turntableModel->setPadManager (&processor.getPadManager());
    turntableModel->setStateTree (processor.getProjectState().getChildWithName (tulo::ids::turntable));

    // The hooks hold references to the engine and its deck, so the engine must outlive their last
    // use. Fader and knob values are limited to 0..1 on the way in: 1.3 is stored as 1.0.
    tulo::TurntableViewModel::EngineHooks hooks;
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
    hooks.applyCrossfaderPosition = [&deck] (float value)
    { deck.crossfaderPosition.store (juce::jlimit (0.0f, 1.0f, value)); };
    hooks.applyCrossfaderCurve = [&deck] (float value)
    { deck.crossfaderCurve.store (juce::jlimit (0.0f, 1.0f, value)); };
    hooks.applyCrossfaderHamster = [&deck] (bool reverse)
    { deck.crossfaderHamster.store (reverse); };
    hooks.applyUpfader = [&deck] (int channel, float value)
    { (channel == 0 ? deck.upfaderDeck : deck.upfaderMain).store (juce::jlimit (0.0f, 1.0f, value)); };
    hooks.applyEq = [&deck] (int deckIndex, int band, float value)
    {
        // Casting to unsigned turns a negative number into a very large one, so one comparison
        // catches both ends: -1 becomes 4294967295 and is refused. Decks 0 and 1 and bands 0 to 2
        // pass.
        if (static_cast<unsigned> (deckIndex) > 1u || static_cast<unsigned> (band) > 2u)
            return;
        auto& knobs = deckIndex == 0 ? deck.deckEqKnobs : deck.mainEqKnobs;
        knobs[static_cast<size_t> (band)].store (juce::jlimit (0.0f, 1.0f, value));
    };
    hooks.playPosition = [&deck]
    { return deck.getDeckPlayPosition(); };
    hooks.viewHalfSpan = [&deck]
    { return deck.getDeckSamplesPerRevolution(); };
    hooks.seekTo = [&deck] (juce::int64 sample)
    { deck.cue (sample); };
    hooks.isPlatterMoving = [&deck]
    { return deck.isPlatterMoving(); };
    // Looked up afresh at each call, so a change of pad or sample shows at the next one. No
    // selected pad or no sample id gives an empty result; when the cache returns no buffer, the
    // length is 0.
    hooks.boundPadSample = [this, &engine]
    {
        tulo::TurntableViewModel::BoundPadSample bound;
        const auto pad = turntableModel != nullptr ? turntableModel->selectedPad() : -1;
        if (pad < 0)
            return bound;
        const auto id = tulo::effectiveSampleIdForPad (processor.getPadManager(), pad);
        if (id.isEmpty())
            return bound;
        auto& cache = engine.getSampleCache();
        bound.buffer = cache.find (id);
        bound.sampleRate = cache.sourceRateFor (id);
        bound.numSamples = bound.buffer != nullptr ? bound.buffer->getNumSamples() : 0;
        return bound;
    };
    turntableModel->setEngineHooks (std::move (hooks));

    tulo::TurntableViewModel::AnalysisHooks analysis;
    analysis.requestAnalysis = [this] (int pad)
    {
        if (auto* panel = getMasterControl())
            panel->getPadAnalysis().requestAnalysis (pad);
    };
    analysis.isAnalysing = [this] (int pad)
    {
        auto* panel = getMasterControl();
        return panel != nullptr && tulo::validPad (pad) && panel->getPadAnalysis().isAnalysisPending (pad);
    };
    turntableModel->setAnalysisHooks (std::move (analysis));
    // Registered last, with the hooks in place, so that a pad change reported to the model finds
    // them. releaseTurntableModel() takes the listener off again.
    processor.getPadManager().addListener (turntableModel.get());
}

void MachineView::makeTurntableDeck()
{
    turntable = std::make_unique<tulo::TurntableComponent>();
    auto& deck = *turntable;
    deck.setViewModel (turntableModel.get());
    deck.onLoadSound = [this]
    {
        const auto pad = turntableModel != nullptr ? turntableModel->selectedPad() : -1;
        if (auto* panel = getMasterControl(); panel != nullptr && pad >= 0)
            panel->loadSound (pad);
    };
    deck.onFilesDropped = [this] (const juce::StringArray& files)
    {
        const auto pad = turntableModel != nullptr ? turntableModel->selectedPad() : -1;
        if (pad < 0)
            return;
        // The first audio or video file is loaded and the rest are left: a drop of notes.txt,
        // kick.wav and snare.wav loads kick.wav alone.
        for (const auto& name : files)
        {
            if (! tulo::fileTypes::isAudioFile (name) && ! tulo::fileTypes::isVideoFile (name))
                continue;
            // A name that already carries a scheme is used as a URL as it stands; a plain path
            // goes through juce::File, which expects it to be absolute.
            const auto source = name.contains ("://") ? juce::URL (name) : juce::URL (juce::File (name));
            // Loading finishes later, by which time the deck may be gone. The safe pointer tells,
            // and as the machine view owns the deck, a live deck also means that `this` can still
            // be used.
            processor.getUndoableSampleLoader().assignSampleToPadAsync (pad, source, [this, safe = juce::Component::SafePointer<tulo::TurntableComponent> (turntable.get())] (tulo::LoadResult)
                                                                        {
                                                                            if (safe == nullptr)
                                                                                return;
                                                                            if (turntableModel != nullptr)
                                                                                turntableModel->broadcastStateChanged();
                                                                            safe->repaint(); });
            return;
        }
    };
    // No platter hold survives the closed deck.
    deck.onClose = [this]
    {
        if (turntableModel != nullptr)
            turntableModel->scratch (false, 0.0f);
    };
    deck.reverseCrossfaderDefault = [this]
    { return static_cast<bool> (processor.getSettingsStore().get (tulo::ids::reverseCrossfader)); };
    deck.setControlRegistry (&processor.getControlRegistry());
    deck.setMidiAssignController (&processor.getMidiAssign());
    deck.setHelpModeViewModel (&helpMode);
}

void MachineView::releaseTurntableModel()
{
    // There is nothing to release before the model is made. The analysis hooks and the listener go
    // first, so pad changes no longer reach the model while it stops; the model object itself
    // stays.
    if (turntableModel == nullptr)
        return;
    turntableModel->setAnalysisHooks ({});
    processor.getPadManager().removeListener (turntableModel.get());
    // While the engine hooks still hold: the motor goes off and the hand lifts.
    turntableModel->stop();
}
