/*
 * Keeps the deck's state and passes it to the engine through optional hooks, each tested before it
 * is called. Mixer levels and switches live in the state tree, while speed, pitch and cues live in
 * the selected pad's parameters. A setter drops a value that changes nothing, then stores it,
 * calls the hook if there is one, and tells the listeners last. The tree and the engine hooks may
 * arrive in either order, because setting either one pushes the whole mixer state.
 */
#include "TurntableViewModel.h"

#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tulo
{
namespace
{
    // The order is fixed by eqIdentifier, which finds a key at deck * 3 + band.
    const juce::Identifier* const eqKeys[] = { &ids::eqCh0Hi, &ids::eqCh0Mid, &ids::eqCh0Low, &ids::eqCh1Hi, &ids::eqCh1Mid, &ids::eqCh1Low };

    // Channel 0 has the first key; any other number gets the second.
    const juce::Identifier& upfaderKey (int channel) { return channel == 0 ? ids::turntableUpfaderCh1 : ids::turntableUpfaderCh2; }

    /** Below 0 first, then above 1, so a NaN passes through unchanged (the setters drop it later). */
    float clampUnit (float value) noexcept { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
} // namespace

TurntableViewModel::TurntableViewModel() = default;

TurntableViewModel::~TurntableViewModel()
{
    // The tree can outlive this object, so it must not keep a listener that is gone.
    state.removeListener (this);
}

bool TurntableViewModel::nearlyEqual (float a, float b) noexcept
{
    // The difference of two equal infinities is NaN, so non-finite values are compared directly.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;
    const auto difference = std::abs (a - b);
    // The tolerance grows with the larger value, about 6e-8 near 0.5; the FLT_MIN test covers
    // values next to zero, where a relative tolerance vanishes.
    return difference <= FLT_MIN || difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
}

//==============================================================================
void TurntableViewModel::setPadManager (IPadManager* manager)
{
    // Only takes over the current selection: neither the engine nor the listeners are told here.
    // setEngineHooks and start send the pad on.
    padManager = manager;
    selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
}

void TurntableViewModel::setStateTree (juce::ValueTree tree)
{
    // Listening stops for the swap and starts again on the new tree. The engine is brought up to
    // date before the listeners, so they are told when both agree.
    state.removeListener (this);
    state = std::move (tree);
    state.addListener (this);
    pushStateToEngine();
    broadcastStateChanged();
}

void TurntableViewModel::setEngineHooks (EngineHooks hooks)
{
    engineHooks = std::move (hooks);
    // The deck's pad goes out before the mixer values; it is -1 while there is no pad manager.
    if (engineHooks.setDeckPad)
        engineHooks.setDeckPad (selected);
    pushStateToEngine();
}

void TurntableViewModel::setAnalysisHooks (AnalysisHooks hooks)
{
    analysisHooks = std::move (hooks);
}

void TurntableViewModel::addListener (Listener* listener)
{
    // A listener added twice is told twice; removeListener takes out all its entries at once.
    if (listener != nullptr)
        listeners.push_back (listener);
}

void TurntableViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

//==============================================================================
void TurntableViewModel::selectPad (int n)
{
    if (padManager == nullptr)
        return;
    const auto pad = juce::jlimit (0, numPads - 1, n);
    // If the manager reports this change back while the motor runs, followPadManagerSelection
    // ignores it, so the direct call below is what moves a running deck. If the selection was
    // already followed, that call finds nothing to change.
    padManager->selectPad (pad);
    setSelectedPad (pad);
}

void TurntableViewModel::setSelectedPad (int n)
{
    if (n == selected)
        return;
    selected = n;
    if (engineHooks.setDeckPad)
        engineHooks.setDeckPad (n);
    // No selection (-1) is not stored, so the tree keeps the last real pad.
    if (state.isValid() && n >= 0)
        writeOwn (ids::turntableSelectedPad, n);
    broadcastStateChanged();
}

void TurntableViewModel::followPadManagerSelection()
{
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    // A running deck keeps its pad when the selection moves elsewhere. Stopping does not catch up
    // by itself; the next pad or bank change does.
    if (pad != selected && ! running)
        setSelectedPad (pad);
}

// The argument is not used, here or in selectedPadChanged: the manager is asked for its selection
// instead.
void TurntableViewModel::bankSwitched (int)
{
    followPadManagerSelection();
}

void TurntableViewModel::selectedPadChanged (int)
{
    followPadManagerSelection();
}

bool TurntableViewModel::selectedPadHasSample() const
{
    const auto* parameters = selectedParameters();
    return parameters != nullptr && parameters->getSampleId().isNotEmpty();
}

PadParameters* TurntableViewModel::selectedParameters() const
{
    // Null stands for no pad. Callers must test for it, and the getters answer it with defaults
    // such as 33 rpm or a pitch of 0.
    if (padManager == nullptr || selected < 0)
        return nullptr;
    return padManager->getPadParametersByIndex (selected);
}

//==============================================================================
void TurntableViewModel::start()
{
    if (running)
        return;
    running = true;
    // The pad is sent again before the motor starts, because setPadManager may have changed it
    // without telling the engine.
    if (engineHooks.setDeckPad)
        engineHooks.setDeckPad (selected);
    if (engineHooks.setMotorOn)
        engineHooks.setMotorOn (true);
    broadcastStateChanged();
}

void TurntableViewModel::stop()
{
    // There is no test for a deck that already stands, so a repeated stop still sends motor off
    // and lets go of the platter.
    running = false;
    if (engineHooks.setMotorOn)
        engineHooks.setMotorOn (false);
    if (engineHooks.setPlatterTouch)
        engineHooks.setPlatterTouch (false, 0.0f);
    broadcastStateChanged();
}

void TurntableViewModel::scratch (bool held, float speed)
{
    // Nothing is stored and no listener is told, since a held platter calls this on each tick.
    if (engineHooks.setPlatterTouch)
        engineHooks.setPlatterTouch (held, speed);
}

float TurntableViewModel::platterPhase() const
{
    // -1 means no position; the view then keeps the platter's angle.
    return engineHooks.platterPhase ? engineHooks.platterPhase() : -1.0f;
}

void TurntableViewModel::engage()
{
    // Without a valid tree isEngaged stays false, so each call then reaches the hook again.
    if (isEngaged())
        return;
    if (state.isValid())
        writeOwn (ids::turntableEngaged, true);
    if (engineHooks.applyEngaged)
        engineHooks.applyEngaged (true);
    broadcastStateChanged();
}

bool TurntableViewModel::isEngaged() const
{
    return readBool (ids::turntableEngaged, false);
}

//==============================================================================
float TurntableViewModel::readFloat (const juce::Identifier& key, float absent) const
{
    // A missing tree and a missing property both read as the given default, so the getters work
    // before any state is set.
    if (! state.isValid() || ! state.hasProperty (key))
        return absent;
    return static_cast<float> (static_cast<double> (state.getProperty (key)));
}

bool TurntableViewModel::readBool (const juce::Identifier& key, bool absent) const
{
    if (! state.isValid() || ! state.hasProperty (key))
        return absent;
    return static_cast<bool> (state.getProperty (key));
}

void TurntableViewModel::writeOwn (const juce::Identifier& key, const juce::var& value)
{
    // The tree calls its listeners during setProperty. The flag makes valueTreePropertyChanged
    // skip this write, so the setter's own broadcast is the only one. The old value is put back,
    // not false, so a write nested in another does not clear the flag early. Passing nullptr keeps
    // the change out of undo.
    const auto was = writingState;
    writingState = true;
    state.setProperty (key, value, nullptr);
    writingState = was;
}

bool TurntableViewModel::writeUnit (const juce::Identifier& key, float value, float absent)
{
    // A non-finite value would be stored and reach the engine as it is: it is dropped here.
    if (! std::isfinite (value))
        return false;
    const auto clamped = clampUnit (value);
    // Compared after clamping: 1.3 becomes 1, and if 1 is already stored nothing happens.
    if (nearlyEqual (clamped, readFloat (key, absent)))
        return false;
    // Without a valid tree nothing is stored, but true is still returned so that the engine gets
    // the value.
    if (state.isValid())
        writeOwn (key, static_cast<double> (clamped));
    return true;
}

// These defaults must match the ones the setters give to writeUnit, or a first set would be
// compared with a value the getter never showed.
float TurntableViewModel::crossfaderPosition() const { return readFloat (ids::crossfaderPosition, 0.5f); }
float TurntableViewModel::crossfaderCurve() const { return readFloat (ids::crossfaderCurve, 1.0f); }
bool TurntableViewModel::crossfaderHamster() const { return readBool (ids::crossfaderHamster, true); }
float TurntableViewModel::upfader (int channel) const { return readFloat (upfaderKey (channel), 1.0f); }
bool TurntableViewModel::pitchWide() const { return readBool (ids::turntablePitchWide, false); }

float TurntableViewModel::eqBand (int deck, int band) const
{
    const auto key = eqIdentifier (deck, band);
    // A deck or band out of range reads like a band that was never set.
    return key.has_value() ? readFloat (*key, 0.5f) : 0.5f;
}

void TurntableViewModel::setCrossfaderPosition (float value)
{
    if (! writeUnit (ids::crossfaderPosition, value, 0.5f))
        return;
    // writeUnit clamps only its own copy, so the value is clamped again for the engine.
    if (engineHooks.applyCrossfaderPosition)
        engineHooks.applyCrossfaderPosition (clampUnit (value));
    broadcastStateChanged();
}

void TurntableViewModel::setCrossfaderCurve (float value)
{
    if (! writeUnit (ids::crossfaderCurve, value, 1.0f))
        return;
    if (engineHooks.applyCrossfaderCurve)
        engineHooks.applyCrossfaderCurve (clampUnit (value));
    broadcastStateChanged();
}

void TurntableViewModel::setUpfader (int channel, float value)
{
    if (! writeUnit (upfaderKey (channel), value, 1.0f))
        return;
    if (engineHooks.applyUpfader)
        engineHooks.applyUpfader (channel, clampUnit (value));
    broadcastStateChanged();
}

void TurntableViewModel::setEqBand (int deck, int band, float value)
{
    const auto key = eqIdentifier (deck, band);
    // Bad indices stop here, before the tree or the engine sees them.
    if (! key.has_value() || ! writeUnit (*key, value, 0.5f))
        return;
    if (engineHooks.applyEq)
        engineHooks.applyEq (deck, band, clampUnit (value));
    broadcastStateChanged();
}

void TurntableViewModel::setCrossfaderHamster (bool value)
{
    // An absent key counts as true, so setting true on a fresh tree writes nothing and tells
    // nobody.
    if (value == crossfaderHamster())
        return;
    if (state.isValid())
        writeOwn (ids::crossfaderHamster, value);
    if (engineHooks.applyCrossfaderHamster)
        engineHooks.applyCrossfaderHamster (value);
    broadcastStateChanged();
}

void TurntableViewModel::setPitchWide (bool value)
{
    if (value == pitchWide())
        return;
    if (state.isValid())
        writeOwn (ids::turntablePitchWide, value);
    // No engine hook is called, as this only sets the limit for later setPitch calls; a pitch of
    // 25 stays when the range narrows to 16.
    broadcastStateChanged();
}

//==============================================================================
float TurntableViewModel::padProperty (const juce::Identifier& key) const
{
    const auto* parameters = selectedParameters();
    return parameters != nullptr ? static_cast<float> (static_cast<double> (parameters->getTree().getProperty (key, 0.0))) : 0.0f;
}

int TurntableViewModel::baseRpm() const
{
    const auto* parameters = selectedParameters();
    return parameters != nullptr ? parameters->getTurntableBaseRpm() : 33;
}

void TurntableViewModel::setBaseRpm (int rpm)
{
    // Other speeds are ignored without a change.
    if ((rpm != 33 && rpm != 45 && rpm != 78) || rpm == baseRpm())
        return;
    if (auto* parameters = selectedParameters())
        parameters->setTurntableBaseRpm (rpm);
    // The stored clean pitch depends on both speed and pitch, so it is renewed before listeners
    // read the key and BPM texts built from it.
    syncCleanPitch();
    broadcastStateChanged();
}

float TurntableViewModel::pitch() const
{
    const auto* parameters = selectedParameters();
    return parameters != nullptr ? parameters->getTurntablePitch() : 0.0f;
}

void TurntableViewModel::setPitch (float percent)
{
    // Limiting would not stop a NaN, so non-finite values are dropped first.
    if (! std::isfinite (percent))
        return;
    const auto range = pitchWide() ? 32.0f : 16.0f;
    // 40 becomes 32 in the wide range and 16 in the normal one.
    const auto clamped = juce::jlimit (-range, range, percent);
    if (nearlyEqual (clamped, pitch()))
        return;
    if (auto* parameters = selectedParameters())
        parameters->setTurntablePitch (clamped);
    syncCleanPitch();
    broadcastStateChanged();
}

double TurntableViewModel::speedRatio() const
{
    if (selectedParameters() == nullptr)
        return 1.0;
    const auto rpm = baseRpm();
    // 33 stands for 33 1/3 and is exactly 1, not 0.99; 45 gives 1.35 and 78 gives 2.34. With the
    // pitch at +10, 45 rpm comes to 1.1 × 1.35 = 1.485.
    const auto rpmFactor = rpm == 33 ? 1.0 : static_cast<double> (rpm) / 33.333333333333336;
    return (1.0 + static_cast<double> (pitch()) / 100.0) * rpmFactor;
}

float TurntableViewModel::cleanPitchSemitones() const
{
    const auto ratio = speedRatio();
    // Twelve semitones double the speed, so 1.35 is about 5.2 semitones. The logarithm needs a
    // ratio above zero; anything else gives 0.
    return ratio > 0.0 ? static_cast<float> (12.0 * std::log2 (ratio)) : 0.0f;
}

float TurntableViewModel::selectedPadSemitones() const
{
    if (selectedParameters() == nullptr)
        return 0.0f;
    // Adds the pad's own pitch to the share syncCleanPitch stored for the deck, so the stored
    // share must be current.
    return padProperty (ids::pitch) + padProperty (ids::turntableCleanPitch);
}

void TurntableViewModel::syncCleanPitch()
{
    if (auto* parameters = selectedParameters())
        parameters->setTurntableCleanPitch (cleanPitchSemitones());
}

//==============================================================================
std::optional<float> TurntableViewModel::cuePosition (int n) const
{
    const auto* parameters = selectedParameters();
    return parameters != nullptr ? parameters->getCuePosition (n) : std::nullopt;
}

void TurntableViewModel::pressCue (int n)
{
    auto* parameters = selectedParameters();
    if (parameters == nullptr)
        return;
    // A filled cue is jumped to and is not overwritten; it has to be cleared before it can be set
    // anew.
    if (parameters->getCuePosition (n).has_value())
    {
        jumpToCue (n);
        return;
    }
    // A new cue needs a moving platter, a known play position and a known sample length; without
    // them the press does nothing.
    if (! isPlatterMoving() || ! engineHooks.playPosition || ! engineHooks.boundPadSample)
        return;
    const auto position = engineHooks.playPosition();
    const auto length = engineHooks.boundPadSample().numSamples;
    if (position < 0 || length <= 0)
        return;
    // Kept as a fraction of the length: position 24000 of 96000 is stored as 0.25, and jumpToCue
    // turns it back into 24000.
    parameters->setCuePosition (n, fractionOfLength (position, length));
    broadcastStateChanged();
}

void TurntableViewModel::jumpToCue (int n)
{
    const auto cue = cuePosition (n);
    if (! cue.has_value() || ! isPlatterMoving() || ! engineHooks.seekTo || ! engineHooks.boundPadSample)
        return;
    const auto length = engineHooks.boundPadSample().numSamples;
    if (length > 0)
        engineHooks.seekTo (sampleIndexOfFraction (*cue, length));
}

void TurntableViewModel::clearCue (int n)
{
    auto* parameters = selectedParameters();
    // Clearing an empty cue stops here, so it causes no broadcast.
    if (parameters == nullptr || ! parameters->getCuePosition (n).has_value())
        return;
    parameters->setCuePosition (n, -1.0f);
    broadcastStateChanged();
}

//==============================================================================
juce::String TurntableViewModel::selectedPadName() const
{
    const auto* parameters = selectedParameters();
    if (parameters == nullptr)
        return {};
    if (const auto name = parameters->getPadName(); name.isNotEmpty())
        return name;
    return samplenames::padDisplayName (*parameters);
}

juce::String TurntableViewModel::selectedPadKeyText() const
{
    const auto* parameters = selectedParameters();
    if (parameters == nullptr)
        return "--";
    if (const auto key = parameters->getPadKey(); key.isNotEmpty())
    {
        // Keys move in whole semitones, so a shift of 5.2 is shown as 5. The "*" below marks a key
        // set by hand.
        const auto semitones = static_cast<int> (std::lround (selectedPadSemitones()));
        return musicalKey::formatForDisplay (key, semitones) + (parameters->getPadKeyManual() ? "*" : "");
    }
    return analysisHooks.isAnalysing && analysisHooks.isAnalysing (selected) ? "..." : "--";
}

juce::String TurntableViewModel::selectedPadBpmText() const
{
    const auto* parameters = selectedParameters();
    if (parameters == nullptr)
        return "--";
    if (const auto bpm = parameters->getPadBpm(); bpm > 0.0)
    {
        // The shift is not rounded here: 100 BPM at 45 rpm, with no other pitch, shows 135.0.
        const auto value = bpm * std::pow (2.0, static_cast<double> (selectedPadSemitones()) / 12.0);
        return juce::String (value, 1) + (parameters->getPadBpmManual() ? "*" : "");
    }
    return analysisHooks.isAnalysing && analysisHooks.isAnalysing (selected) ? "..." : "--";
}

void TurntableViewModel::requestSelectedPadAnalysis()
{
    // The view asks again every 30 ticks while a pad is selected, so the hook has to cope with
    // repeated requests for one pad.
    if (selected >= 0 && analysisHooks.requestAnalysis)
        analysisHooks.requestAnalysis (selected);
}

//==============================================================================
void TurntableViewModel::broadcastStateChanged()
{
    // A listener may leave while it is told: walk a copy.
    const auto current = listeners;
    // Each entry is looked up in the live list before its call, so a listener removed by an
    // earlier one is not called. One added meanwhile waits for the next broadcast.
    for (auto* listener : current)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->turntableStateChanged();
}

void TurntableViewModel::pushStateToEngine()
{
    // The getters fill in defaults, so each hook that is set gets a value even without a tree. The
    // pad and the motor are not sent from here.
    if (engineHooks.applyCrossfaderPosition)
        engineHooks.applyCrossfaderPosition (crossfaderPosition());
    if (engineHooks.applyCrossfaderCurve)
        engineHooks.applyCrossfaderCurve (crossfaderCurve());
    if (engineHooks.applyCrossfaderHamster)
        engineHooks.applyCrossfaderHamster (crossfaderHamster());
    if (engineHooks.applyUpfader)
        for (int channel = 0; channel < 2; ++channel)
            engineHooks.applyUpfader (channel, upfader (channel));
    if (engineHooks.applyEq)
        for (int deck = 0; deck < 2; ++deck)
            for (int band = 0; band < 3; ++band)
                engineHooks.applyEq (deck, band, eqBand (deck, band));
    if (engineHooks.applyEngaged)
        engineHooks.applyEngaged (isEngaged());
}

// Changes in child nodes are passed over too, since only the deck's own tree matches. Listeners
// are told, but the engine is not updated from here.
void TurntableViewModel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Every key another writer changes (a load rewrites the tree in place) is shown.
    if (writingState || tree != state)
        return;
    broadcastStateChanged();
}

//==============================================================================
juce::int64 TurntableViewModel::playPosition() const
{
    return engineHooks.playPosition ? engineHooks.playPosition() : -1;
}

juce::int64 TurntableViewModel::viewHalfSpan() const
{
    return engineHooks.viewHalfSpan ? engineHooks.viewHalfSpan() : -1;
}

bool TurntableViewModel::isPlatterMoving() const
{
    // A missing hook counts as a platter at rest, which keeps cues from being set or jumped to.
    return engineHooks.isPlatterMoving && engineHooks.isPlatterMoving();
}

TurntableViewModel::BoundPadSample TurntableViewModel::boundPadSample() const
{
    return engineHooks.boundPadSample ? engineHooks.boundPadSample() : BoundPadSample {};
}

float TurntableViewModel::fractionOfLength (juce::int64 position, juce::int64 length) noexcept
{
    if (length <= 0)
        return 0.0f;
    // Divided as doubles, because a float cannot hold large sample positions exactly. Positions
    // outside the sample are limited to 0 or 1.
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (static_cast<double> (position) / static_cast<double> (length)));
}

juce::int64 TurntableViewModel::sampleIndexOfFraction (float fraction, juce::int64 length) noexcept
{
    if (length < 1)
        return 0;
    // The last valid index is length - 1, so a fraction of 1 with 1000 samples gives 999, not
    // 1000.
    const auto index = juce::jlimit (0.0, static_cast<double> (length - 1), static_cast<double> (fraction) * static_cast<double> (length));
    return static_cast<juce::int64> (std::llround (index));
}

std::optional<juce::Identifier> TurntableViewModel::eqIdentifier (int deck, int band)
{
    if (deck < 0 || deck > 1 || band < 0 || band > 2)
        return std::nullopt;
    // Deck 1, band 2 is entry 5, the last one; the range test above keeps the index within the
    // table.
    return *eqKeys[deck * 3 + band];
}
} // namespace tulo
