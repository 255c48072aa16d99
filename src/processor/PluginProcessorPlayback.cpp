/*
 * Carries the project's musical state over to the engine: the song or segment to play, strip
 * values, channel routes, tempo and time signature, and the pad mapping of the MIDI router. The
 * models hold the truth, and these methods read them, bring the values into range and hand over a
 * complete result. The later part applies the SP-1200 mode's limits to an existing project and
 * works out how much sample memory a pad may still use. A change to what is played has to end in
 * recompilePlayback, as the scheduler plays what was last compiled.
 */
#include "diskimage/SpModeBudget.h"
#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "midi/ControlSurfaceBinder.h"
#include "midi/MidiRouter.h"
#include "processor/ChannelRoutingModel.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"

#include <cmath>
#include <cstdlib>

namespace ids = tulo::ids;

//==============================================================================
void PluginProcessor::setSongMode (bool on)
{
    // Setting the mode it already has does nothing, which spares a recompile.
    if (on == songMode)
        return;
    songMode = on;
    recompilePlayback();
}

void PluginProcessor::recompilePlayback()
{
    refreshMixOverlay();
    auto& scheduler = audioEngine->getScheduler();
    const auto ppq = sequencerModel->getPpqResolution();

    if (songMode)
    {
        const auto& songs = songModel->getSongsTree();
        const auto active = tulo::readActiveSong (*songModel);
        // A song mode without songs or steps does not fall back to the segment: it goes on to
        // clearPlayback below. The check also comes before getOrCreateSong, so that a recompile
        // does not add a song to the project.
        if (songs.getNumChildren() > 0 && songModel->songHasSteps (active))
        {
            auto& steps = songModel->getOrCreateSong (active);
            scheduler.compileSong (steps, steps.getSongTree(), *sequencerModel, *mixesModel, ppq, getProjectBpm());
            return;
        }
    }
    else if (sequencerModel->getSegmentsTree().getNumChildren() > 0)
    {
        // A compile that finds every slot in use waits in the scheduler; the housekeeping
        // tick publishes it once a slot frees.
        scheduler.compileSegment (sequencerModel->getSegment (tulo::readActiveSegment (*sequencerModel)), ppq,
                                  sequencerModel->getSwingResolution() == 1);
        return;
    }

    // Reached in song mode with nothing to play and in segment mode without segments, so that the
    // previously compiled playback does not stay in place.
    scheduler.clearPlayback (ppq);
}

void PluginProcessor::pushMixSnapshot (bool immediate)
{
    // All rows are gathered here first and published in one call. A pad without parameters keeps
    // the row's initial values.
    tulo::StripParamSnapshot::Rows rows {};

    for (int pad = 0; pad < tulo::numPads; ++pad)
    {
        const auto* parameters = padManager->getPadParametersByIndex (pad);
        if (parameters == nullptr)
            continue;
        const auto& live = parameters->getLiveSnapshot();
        // The position in the list is the strip parameter kind, the same index the master loop
        // below uses. A pad has no value of its own for the first kind, which stays 0.
        rows[(size_t) pad].values = { 0.0f, live.stripEqHi.get(), live.stripEqHiMid.get(), live.stripEqLoMid.get(),
                                      live.stripEqLow.get(), live.stripComp.get(), live.stripFader.get() };
    }

    for (int group = 1; group <= tulo::numGroups; ++group)
        rows[(size_t) tulo::StripParamSnapshot::groupRow (group)] = padGroupModel->getGroupStripValues (group);

    auto& master = rows[(size_t) tulo::StripParamSnapshot::masterRow];
    for (int kind = 0; kind < tulo::numStripParamKinds; ++kind)
        master.values[(size_t) kind] = masterStripModel->getStripValue (kind);

    audioEngine->getStripSnapshot().publish (rows, immediate);
}

void PluginProcessor::applyChannelRouting()
{
    const auto outputs = totalOutputChannels();
    std::array<tulo::ChannelRoute, tulo::AudioEngine::numChannelRoutes> routes {};

    for (int channel = 0; channel < tulo::numPads; ++channel)
    {
        const auto bus = channelRoutingModel->getOutputBus (channel);
        // Any width other than 1 counts as stereo. With 8 outputs, bus 6 and width 2 just fit, as
        // 6 + 2 = 8; bus 7 with width 2 does not and goes to the first pair.
        const auto width = channelRoutingModel->getOutputWidth (channel) == 1 ? 1 : 2;
        auto& route = routes[(size_t) channel + 1];

        // Handled apart because the fallback below would give a width of 0 when there are no
        // outputs.
        if (outputs <= 0)
            route = { 0, 1 };
        else if (bus < 0 || bus + width > outputs) // the route does not fit the outputs there are
            route = { 0, juce::jmin (outputs, 2) };
        else
            route = { bus, width };
    }
    // Entry 0 belongs to no channel, as channel n sits at n + 1; it follows the route of the first
    // channel.
    routes[0] = routes[1];
    audioEngine->setChannelRouting (routes);
}

//==============================================================================
void PluginProcessor::MidiMappingPusher::attach()
{
    // Detaching first makes a repeated call harmless: the listeners are taken off the old node
    // before padsNode points to another.
    detach();
    // JUCE ties a listener to the ValueTree object it was added to, not to the data behind it, so
    // this handle is kept as a member for as long as changes are to be heard.
    padsNode = processor.projectState.getChildWithName (ids::pads);
    padsNode.addListener (this);
    processor.padManager->addListener (this);
    attached = true;
    push();
}

void PluginProcessor::MidiMappingPusher::detach()
{
    if (! attached)
        return;
    padsNode.removeListener (this);
    processor.padManager->removeListener (this);
    attached = false;
}

void PluginProcessor::MidiMappingPusher::push()
{
    if (processor.padManager == nullptr || processor.midiRouter == nullptr)
        return;

    // Between banksWillReload and banksReloaded the member is empty, and the node is looked up
    // afresh. If there is none, getProperty returns its defaults: bank-relative mode and bank 0.
    const auto node = padsNode.isValid() ? padsNode : processor.projectState.getChildWithName (ids::pads);
    const auto absolute = node.getProperty (ids::midiTriggerMode, "bankRelative").toString() == "absolute";
    // A stored bank outside the range is brought to the nearest valid one, so the router is never
    // given a bank that does not exist.
    const auto bank = juce::jlimit (0, tulo::numBanks - 1, static_cast<int> (node.getProperty (ids::activeBank, 0)));
    processor.midiRouter->setPadMapping (absolute ? tulo::MidiRouter::PadMappingMode::absolute
                                                  : tulo::MidiRouter::PadMappingMode::bankRelative,
                                         bank);
    if (processor.surfaceBinder != nullptr)
        processor.surfaceBinder->setPadMapping (bank, absolute ? 1 : 0);
}

void PluginProcessor::MidiMappingPusher::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The listener also hears changes in the children of the pads node; only these two properties
    // affect the mapping.
    if (property == ids::midiTriggerMode || property == ids::activeBank)
        push();
}

void PluginProcessor::MidiMappingPusher::banksWillReload()
{
    // The old node is let go before the banks are replaced, so changes during the reload cause no
    // push. banksReloaded finds the new node and pushes once.
    padsNode.removeListener (this);
    padsNode = {};
}

void PluginProcessor::MidiMappingPusher::banksReloaded (int)
{
    padsNode = processor.projectState.getChildWithName (ids::pads);
    padsNode.addListener (this);
    push();
}

//==============================================================================
double PluginProcessor::getProjectBpm() const
{
    return static_cast<double> (projectState.getChildWithName (ids::metadata).getProperty (ids::bpm, defaultBpm));
}

void PluginProcessor::setProjectBpm (double bpm)
{
    // NaN and infinity leave the tempo as it was.
    if (! std::isfinite (bpm))
        return;

    // A tempo of 500 becomes 240 in an SP-1200 mode and 400 otherwise. The null undo manager in
    // setProperty keeps the change out of that tree's undo.
    const auto clamped = audioEngine->getSp1200Mode() != 0 ? juce::jlimit (40.0, 240.0, bpm) : juce::jlimit (30.0, 400.0, bpm);
    const auto old = getProjectBpm();
    if (auto metadata = projectState.getChildWithName (ids::metadata); metadata.isValid())
        metadata.setProperty (ids::bpm, clamped, nullptr);

    audioEngine->getInternalTransport().bpm.store (clamped > 0.0 ? clamped : defaultBpm);
    // Only a compiled song is given the tempo; a segment is compiled without it and follows the
    // transport's value alone. The small tolerance keeps rounding noise from causing a recompile.
    if (songMode && std::abs (clamped - old) > 1.0e-9)
        requestRecompile();
}

void PluginProcessor::syncTempoFromProject()
{
    const auto bpm = getProjectBpm();
    // The stored tempo goes to the transport without the range limits of setProjectBpm; only zero
    // or less is replaced by the default.
    audioEngine->getInternalTransport().bpm.store (bpm > 0.0 ? bpm : defaultBpm);
}

void PluginProcessor::applyActiveTimeSignature()
{
    const auto active = tulo::readActiveSegment (*sequencerModel);
    const auto text = sequencerModel->hasSegment (active) ? sequencerModel->getSegment (active).getTimeSignature() : juce::String ("4/4");

    // "7/8" gives 7 and 8. "5" has no slash and gives 5 and 0, and the lower limit of 1 below
    // turns that into 5/1. Text that is no number also reads as 0 and becomes 1, so the transport
    // never holds a zero.
    const auto slash = text.indexOfChar ('/');
    const auto numerator = std::atol ((slash >= 0 ? text.substring (0, slash) : text).toRawUTF8());
    const auto denominator = slash >= 0 ? std::atol (text.substring (slash + 1).toRawUTF8()) : 0L;

    auto& transport = audioEngine->getInternalTransport();
    transport.numerator.store (static_cast<int> (juce::jmax (1L, numerator)));
    transport.denominator.store (static_cast<int> (juce::jmax (1L, denominator)));
}

int PluginProcessor::nearestSwingIndex (double percent)
{
    return tulo::swingIndexFromPercent (percent);
}

int PluginProcessor::swingPercentForSetting (int percent)
{
    return swingValues[nearestSwingIndex (percent)];
}

int PluginProcessor::applySwingResolution (bool alsoChannelFilters)
{
    // Setting the tempo to its own value looks idle but brings it into the range of the current
    // mode.
    setProjectBpm (getProjectBpm());
    sequencerModel->setGridPpq (24);

    // Remembered before it is switched off, because segments are compiled with this flag and need
    // a recompile at the end if it changed.
    const auto resolutionWasOn = sequencerModel->getSwingResolution() == 1;
    if (resolutionWasOn)
        sequencerModel->setSwingResolution (0);

    // Halves round to even, as the machine's own conversion does.
    const auto snapped = [] (const juce::var& swing)
    { return swingPercentForSetting (static_cast<int> (std::nearbyint (static_cast<double> (swing)))); };

    // Only a swing that is present is snapped; a segment without the property does not gain one.
    for (auto segment : sequencerModel->getSegmentsTree())
        if (segment.hasType (ids::segment) && segment.hasProperty (ids::swing))
            segment.setProperty (ids::swing, snapped (segment[ids::swing]), nullptr);

    for (const auto& song : songModel->getSongsTree())
        for (auto steps : song)
            if (steps.hasType (ids::steps))
                for (auto step : steps)
                {
                    // Overrides are limited to 40 to 240 whatever the mode, so 300 becomes 240. A
                    // step without an override stays without one and keeps following the project.
                    if (step.hasProperty (ids::bpmOverride))
                        step.setProperty (ids::bpmOverride, juce::jlimit (40.0, 240.0, static_cast<double> (step[ids::bpmOverride])), nullptr);
                    if (step.hasProperty (ids::swingOverride))
                        step.setProperty (ids::swingOverride, snapped (step[ids::swingOverride]), nullptr);
                }

    int changed = 0;
    for (int pad = 0; pad < tulo::numPads; ++pad)
    {
        auto* parameters = padManager->getPadParametersByIndex (pad);
        if (parameters == nullptr)
            continue;
        const auto& live = parameters->getLiveSnapshot();
        // A pitch that rounds to 0 leaves the decay alone: 0.4 does, 0.6 does not. Pads already at
        // 31 are not counted, so the result is the number of pads really changed.
        if (std::lround (live.pitch.get()) != 0 && live.decayTime.get() != 31)
        {
            parameters->setDecayTime (31);
            ++changed;
        }
    }

    if (alsoChannelFilters)
        applyChannelFilters();
    if (resolutionWasOn)
        recompilePlayback();
    return changed;
}

void PluginProcessor::applyChannelFilters()
{
    for (int pad = 0; pad < tulo::numPads; ++pad)
    {
        auto* parameters = padManager->getPadParametersByIndex (pad);
        if (parameters == nullptr)
            continue;

        // Channels 1 and 2 use the SSM2044 filter, 3 to 6 the Chebyshev filter with presets 1 to
        // 4, so channel 5 gets preset 3. On any other channel both are bypassed. Cutoff, resonance
        // and envelope amount are set on every pad, bypassed or not.
        const auto channel = static_cast<int> (parameters->getTree()[ids::channelAssignment]);
        const auto ssmOn = channel == 1 || channel == 2;
        const auto chebyshevOn = channel >= 3 && channel <= 6;
        parameters->setSsm2044Bypass (! ssmOn);
        parameters->setChebyshevBypass (! chebyshevOn);
        parameters->setChebyshevPreset (chebyshevOn ? channel - 2 : 1);
        parameters->setFilterCutoff (500.0f);
        parameters->setFilterResonance (3.2f);
        parameters->setFilterEnvAmount (100.0f);
    }
}

// Three kinds of answer: -1 when the mode is off, 2147483647 when the space cannot be worked out,
// and otherwise the number of samples that fit. Callers must tell the two special values apart
// from a real count.
int PluginProcessor::sp1200RegionAllowanceSpSamples (int pad) const
{
    const auto mode = audioEngine->getSp1200Mode();
    if (mode == 0)
        return -1;
    const auto rate = getEngineRate();
    auto& cache = audioEngine->getSampleCache();
    const auto lengthOf = [this, &cache, rate] (int n)
    {
        tulo::project::SpModeBudget::PadLengthInfo info;
        const auto* parameters = padManager->getPadParametersByIndex (n);
        // An info left at its defaults stands for a pad without a sample, and also for one whose
        // buffer the cache does not find.
        if (parameters == nullptr || parameters->getSampleId().isEmpty())
            return info;
        // Counted at the render rate, as the machine's memory holds it.
        if (const auto* buffer = cache.findPlaying (parameters->getSampleId()); buffer != nullptr)
            info = { buffer->getNumSamples(), rate };
        return info;
    };
    const auto others = tulo::sp1200::collectPadFiles (projectState, lengthOf, pad);
    if (others.anyUnknown)
        return 2147483647;
    const auto free = tulo::sp1200::longestFreeBlock (others.sounds, mode != 1);
    // The free block is rounded down to an even count and 9 samples are taken off: 1001 gives 1000
    // and then 991. A block of 8 would give -1, which means mode off here, so the result stops at
    // 0.
    return std::max (0, (free & ~1) - 9);
}

int PluginProcessor::regionAllowanceEngineSamples (int pad) const
{
    const auto allowance = sp1200RegionAllowanceSpSamples (pad);
    // Both special answers become -1, the single value for no limit in this method.
    if (allowance == -1 || allowance == 2147483647)
        return -1;
    auto ratio = 1.0;
    // A pad outside 0 to 31, or one without parameters, is treated as unpitched.
    if (const auto* parameters = pad >= 0 && pad < 32 ? padManager->getPadParametersByIndex (pad) : nullptr)
        ratio = tulo::pitchRatioFromSemitones (static_cast<double> (parameters->getTree()[ids::pitch]));
    const auto engineRate = getEngineRate() > 0.0 ? getEngineRate() : tulo::project::SpModeBudget::spRate;
    // The pad's pitch scales the rate used for the conversion: an engine rate of 44100 and a ratio
    // of 2 convert at 88200. The fallback above keeps an engine rate of 0 out of it.
    return tulo::engineSamplesToRate (allowance, engineRate * ratio);
}
