/*
 * Builds the processor's object graph, takes it apart again, describes its outputs to hosts and
 * routing settings, and makes the editor. The constructor creates the models on one shared project
 * tree, hangs the engine on the pad manager, then connects MIDI, effects, controls, host state and
 * the document, each step using objects made by earlier ones. The destructor cuts the raw pointers
 * between those parts while both ends still live, before the members go in reverse order of
 * declaration. Output queries start from the standalone device's channel count, or from the
 * processor's own when none is set. The news, product list and update services are built with the
 * processor but start only when an editor is asked for.
 */
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorHostParts.h"
#include "processor/ViewAssetUsers.h"

#include "edit/InstrumentController.h"
#include "edit/MidiMappingEditor.h"
#include "edit/Recorder.h"
#include "edit/UndoableSampleLoader.h"
#include "edit/effects/EffectTargetRegistrar.h"
#include "edit/effects/EffectsController.h"
#include "effects/EffectCatalogue.h"
#include "engine/AudioEngine.h"
#include "engine/EngineChainSet.h"
#include "engine/sampling/AudioInputManager.h"
#include "hosting/PluginListStore.h"
#include "hosting/ScanController.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "midi/BindingEngine.h"
#include "midi/ControlSurfaceBinder.h"
#include "midi/MidiClockSender.h"
#include "midi/MidiClockTransportSource.h"
#include "midi/MidiConnectAck.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiLearnController.h"
#include "midi/MidiMappingStore.h"
#include "midi/MidiOutputPort.h"
#include "midi/MidiRouter.h"
#include "midi/OutputDeviceFollower.h"
#include "midi/SurfaceSlots.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/MuteSoloFollower.h"
#include "processor/RegistryControlLookup.h"
#include "processor/SamplingInputPath.h"
#include "processor/SettingsStore.h"
#include "project/document/AutosaveController.h"
#include "project/document/ProjectDocument.h"
#include "project/format/AudioEngineSettingsTarget.h"
#include "project/format/StateDefaults.h"
#include "services/news/NewsService.h"
#include "services/store/ProductListService.h"
#include "services/update/UpdateCheck.h"

#include "ResourceTable.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <set>

namespace ids = tulo::ids;

// The order of the statements is a dependency order: many calls dereference a member made further
// up, so moving one up can reach a null pointer. The destruction order comes from the header's
// declarations instead, so a new member needs the right place in both.
PluginProcessor::PluginProcessor()
    : AudioProcessor (createBusesProperties()),
      projectState (ids::projectState)
{
    padManager = std::make_unique<tulo::PadManager> (projectState);
    sequencerModel = std::make_unique<tulo::SequencerModel> (projectState);
    songModel = std::make_unique<tulo::SongModel> (projectState);
    mixesModel = std::make_unique<tulo::MixesModel> (projectState);
    padGroupModel = std::make_unique<tulo::PadGroupModel> (projectState);
    masterStripModel = std::make_unique<tulo::MasterStripModel> (projectState);
    settingsStore = std::make_unique<tulo::SettingsStore> (tulo::SettingsStore::makeOptions());
    // Built from the same options as the settings store and given that store's file lock, since
    // both keep their data in one settings file.
    pluginListStore = std::make_unique<tulo::PluginListStore> (tulo::SettingsStore::makeOptions(), tulo::SettingsStore::fileLock());
    scanController = std::make_unique<tulo::ScanController> (*pluginListStore, wrapperType);
    // Needs the settings store, from which it reads the service addresses. Nothing is fetched yet.
    createCatalogueServices();
    channelRoutingModel = std::make_unique<tulo::ChannelRoutingModel> (projectState);

    audioEngine = std::make_unique<tulo::AudioEngine> (*padManager);
    createPluginHosting();
    outputPath = std::make_unique<tulo::OutputPath> (*audioEngine);
    samplingInput = std::make_unique<tulo::SamplingInputPath> (*audioEngine, *settingsStore, *padManager);
    engineSettingsTarget = std::make_unique<tulo::project::AudioEngineSettingsTarget> (*audioEngine);
    instrumentController = std::make_unique<tulo::InstrumentController> (*padManager, *audioEngine, editHistory);
    createSampleLoader();
    createRecorder();

    // The tree gets its default nodes before the tempo is read from it and before the document
    // exists.
    tulo::project::ensureMetadataDefaults (projectState);
    tulo::project::ensureTurntableDefaults (projectState);
    // Adds the node only when it is absent, so there is never a second one from here. The null
    // undo manager keeps the addition out of the undo history.
    if (! projectState.getChildWithName (ids::hostParams).isValid())
        projectState.appendChild (juce::ValueTree (ids::hostParams), nullptr);

    syncTempoFromProject();
    masterFader = std::make_unique<MasterFader> (*audioEngine);
    // The model gets a plain pointer to the fader. The fader is declared later and so dies first,
    // which is why the destructor detaches it.
    masterStripModel->attachEngine (masterFader.get());
    pushMixSnapshot (true);
    audioEngine->applyMetronomeSettings (*sequencerModel);
    audioEngine->setMetronomeFolder (settingsStore->getSettingsFile().getParentDirectory());

    tulo::registerSurfaceSlots (controlRegistry);
    midiRouter = std::make_unique<tulo::MidiRouter>();
    midiRouter->setRenderEpoch (&audioEngine->getRenderCounters());
    audioEngine->setMidiIntentSource (midiRouter.get());
    midiMappingPusher = std::make_unique<MidiMappingPusher> (*this);
    midiMappingPusher->attach();
    muteSoloFollower = std::make_unique<tulo::MuteSoloFollower> (projectState, *sequencerModel, *audioEngine);
    midiDevices = std::make_unique<tulo::MidiDeviceManager>();
    // The callback reaches the router through `this`. The router is declared before the device
    // manager and so outlives it.
    midiDevices->setSlotChangedCallback ([this] (int slot)
                                         { midiRouter->handleSlotChanged (slot); });
    // The router must exist by now, because this call hands the drain on to it without a null
    // check.
    setMidiInputDrain (midiDevices.get());
    createMidiOutput();

    wireSettingsBindings();
    wireMidiOutputSettings();
    createEffects();
    createControls();
    // A load clears the instrument it replaces and a delete carries the pad's chain.
    sampleLoader->setInstrumentController (instrumentController.get());
    // The loader is made well before the effects controller, so both controllers are handed to it
    // here rather than to its constructor.
    sampleLoader->setEffectsController (effectsController.get());
    applyChannelRouting();
    createHostParameters();
    createHostState();

    if (isStandalone())
        setAudioInputManager (std::make_unique<tulo::AudioInputManager>());
    if (isStandalone())
        startSampleLibrary();

    // One user of the machine UI's shared artwork, registered before the timer starts.
    tulo::ViewAssetUsers::acquire();

    startTimer (100);

    projectDocument = std::make_unique<tulo::project::ProjectDocument> (*this);
    attachHostStateToDocument();
    // Comes after the host state is attached, so that the set-up steps so far do not leave a new
    // project marked as modified.
    projectDocument->clearModifiedAfterConstruction();
    startDocumentServices();
}

PluginProcessor::~PluginProcessor()
{
    // Nothing else can lift a suspension once the processor goes.
    if (renderGate.isSuspended())
        resumeRendering();

    // The timer is a base class, whose own destructor runs only after all members are gone.
    // Stopped here, it cannot tick into a half-destroyed processor.
    stopTimer();
    // The editor is gone by now, so nothing of ours still paints with the shared artwork.
    tulo::ViewAssetUsers::release();
    // Our own inputs close here; a drain installed from outside belongs to its owner.
    setMidiInputDrain (nullptr);
    // Closed only after the router's drain was set to null, so the router no longer points at the
    // slots being closed.
    midiDevices->closeAll();
    releaseHostState();
    stopSamplingInput();
    embeddedSettingsScope.restore();
    // A recompile still queued would call back into this processor.
    songRecompileTrigger.cancelPendingUpdate();
    audioEngine->setMidiIntentSource (nullptr);
    outputDeviceFollower.reset();
    audioEngine->setPadNoteSink (nullptr);
    audioEngine->setMidiClockEmitter (nullptr);
    audioEngine->setMidiClockTransport (nullptr);
    midiRouter->setClockSink (nullptr);
    midiRouter->setThruSink (nullptr);
    midiMappingPusher->detach();
    muteSoloFollower.reset();
    // The strip model outlives the fader it points at, so the pointer is cleared first.
    masterStripModel->attachEngine (nullptr);
    stopSampleLibrary();
}

void PluginProcessor::setMidiInputDrain (tulo::MidiInputDrain* drain) noexcept
{
    // The release store pairs with the acquire load in `getMidiInputDrain`, so a thread that sees
    // the new pointer also sees the object behind it fully set up. Null detaches the inputs.
    midiInputDrain.store (drain, std::memory_order_release);
    midiRouter->setInputDrain (drain);
}

void PluginProcessor::flagRateChange()
{
    // With no host rate there is no prepared state to renew. The tolerance ignores rounding:
    // against a prepared 44100 Hz, 44100.3 asks for nothing and 44101 does.
    if (getHostRate() > 0.0 && std::abs (audioEngine->getSp1200SampleRate() - getEngineRate()) > 0.5)
        renderGate.requestReprepare();
}

//==============================================================================
float PluginProcessor::MasterFader::getMasterFaderGain() const
{
    // No copy of the gain is kept here; the engine is its single holder.
    return engine.getMasterFaderGain();
}

void PluginProcessor::MasterFader::setMasterFaderGain (float gain)
{
    engine.setMasterFaderGain (gain);
}

//==============================================================================
juce::String PluginProcessor::auxBusName (int index)
{
    if (index <= 0)
        return "Output";
    // Channels are counted from 1 and the main pair takes 1 and 2, so bus 1 gives "Out 3-4" and
    // bus 2 "Out 5-6".
    return "Out " + juce::String (2 * index + 1) + "-" + juce::String (2 * index + 2);
}

// Static because the base class needs the result before any member exists. For the same reason the
// plug-in format comes from JUCE's static query and not from `wrapperType`.
juce::AudioProcessor::BusesProperties PluginProcessor::createBusesProperties()
{
    // Hosts other than VST3 ones see only the main pair until they enable more.
    const auto auxiliaryOn = juce::PluginHostType::getPluginLoadedAs() == wrapperType_VST3;

    BusesProperties buses;
    buses = buses.withOutput (auxBusName (0), juce::AudioChannelSet::stereo(), true);
    for (int bus = 1; bus < numOutputBuses; ++bus)
        buses = buses.withOutput (auxBusName (bus), juce::AudioChannelSet::stereo(), auxiliaryOn);
    return buses;
}

// Enabled auxiliary buses must follow the main one without a gap. Stereo, stereo, disabled passes;
// stereo, disabled, stereo is refused.
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    // The empty check must come first, as it guards the access to bus 0. A disabled main bus is
    // refused too, being neither mono nor stereo.
    if (layouts.outputBuses.isEmpty() || ! isMonoOrStereo (layouts.outputBuses.getReference (0)))
        return false;

    bool disabledBefore = false;
    for (int bus = 1; bus < layouts.outputBuses.size(); ++bus)
    {
        const auto& set = layouts.outputBuses.getReference (bus);
        if (set.isDisabled())
        {
            disabledBefore = true;
            continue;
        }
        // Buses beyond the supported count pass only when disabled, which the branch above has
        // already let through.
        if (bus >= numOutputBuses || disabledBefore || ! isMonoOrStereo (set))
            return false;
    }
    return true;
}

int PluginProcessor::totalOutputChannels() const
{
    const auto device = deviceOutputChannels.load (std::memory_order_relaxed);
    // Only a negative count means "not set". A device reporting 0 outputs counts as 0 and does not
    // fall back to the processor's buses.
    return device >= 0 ? device : getTotalNumOutputChannels();
}

int PluginProcessor::validMainOutputChannel() const
{
    if (! isStandalone())
        return 0;
    const auto channels = totalOutputChannels();
    const auto offset = mainOutputChannel.load (std::memory_order_relaxed);
    // The offset must start an even pair that fits whole. With 8 channels 6 is valid, while 7 and
    // 8 fall back to 0. The stored value itself stays as it is.
    return offset >= 0 && offset % 2 == 0 && offset + 1 < channels ? offset : 0;
}

// Labels name physical outputs while `channel` is the logical index. With 4 channels and the main
// pair at 2, the pairs are "Out 3-4 (Main)" on logical 0 and "Out 1-2" on logical 2; the single
// outputs 1 to 4 map to logical 2, 3, 0 and 1.
std::vector<PluginProcessor::OutputChannelEntry> PluginProcessor::outputChannelNames() const
{
    const auto a = totalOutputChannels();
    const auto m = validMainOutputChannel();
    std::vector<OutputChannelEntry> entries;
    if (a <= 0)
        return entries;

    // The main pair sits on physical m and m + 1: those trade places with logical 0 and 1.
    const auto logical = [m] (int physical)
    {
        if (m == 0)
            return physical;
        if (physical == 0 || physical == 1)
            return m + physical;
        if (physical == m || physical == m + 1)
            return physical - m;
        return physical;
    };

    if (a >= 2)
        entries.push_back ({ 0, 2, "Out " + juce::String (m + 1) + "-" + juce::String (m + 2) + " (Main)" });
    // The main pair is already listed first. With an odd count the last channel has no partner and
    // appears only among the single outputs: 5 channels give no pair for "Out 5".
    for (int i = 0; i + 1 < a; i += 2)
        if (i != m)
            entries.push_back ({ logical (i), 2, "Out " + juce::String (i + 1) + "-" + juce::String (i + 2) });
    for (int i = 0; i < a; ++i)
        entries.push_back ({ logical (i), 1, "Out " + juce::String (i + 1) });
    return entries;
}

std::vector<int> PluginProcessor::usedMixGroups() const
{
    // The set sorts the groups and drops duplicates. Numbers out of range are clamped rather than
    // skipped, so pads in groups 5, 0 and 1 give 1 and 5.
    std::set<int> marked;
    for (const auto& [group, pads] : padGroupModel->collectPadGroups())
        marked.insert (juce::jlimit (1, tulo::numGroups, group));
    return { marked.begin(), marked.end() };
}

namespace
{
PluginProcessor::EditorFactory& editorFactory()
{
    // One factory for the whole process, shared by all processors and made at first use, so it
    // does not depend on the order in which static objects are initialised.
    static PluginProcessor::EditorFactory factory;
    return factory;
}
} // namespace

void PluginProcessor::setEditorFactory (EditorFactory factory)
{
    editorFactory() = std::move (factory);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    // Runs at every editor creation, so it relies on the services to ignore repeated starts.
    startCatalogueServices();
    // An empty function tests false, which leads to the generic editor. The caller owns the editor
    // in either case.
    if (const auto& factory = editorFactory())
        return factory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

// Each service takes its fetcher and store by reference, so those are made first. The header
// declares them in the same order, so they also outlive the service.
void PluginProcessor::createCatalogueServices()
{
    // The bases are read once: the services refresh once per processor anyway.
    const auto setting = [this] (const juce::Identifier& key)
    { return settingsStore->get (key).toString().toStdString(); };
    const auto folder = vyr::serviceCacheFolder();

    newsFetcher = std::make_unique<vyr::news::JuceNewsFetcher>();
    newsStore = std::make_unique<vyr::news::JuceNewsStore> (folder, "tulo");
    newsService = std::make_unique<vyr::news::NewsService> (*newsFetcher, *newsStore, setting (ids::serviceFeedBase), "tulo", makeNewsLogger());

    std::string fallbackList;
    // Copied by its stated size, so the resource needs no terminating zero. If it is not found,
    // the fallback list stays empty.
    if (const auto resource = tulo::resources::find ("product-list.json"))
        fallbackList.assign (static_cast<const char*> (resource.data), resource.size);
    productListFetcher = std::make_unique<vyr::store_list::JuceProductListFetcher>();
    productListStore = std::make_unique<vyr::store_list::JuceProductListStore> (folder, "tulo");
    productListService = std::make_unique<vyr::store_list::ProductListService> (*productListFetcher,
                                                                                *productListStore,
                                                                                setting (ids::serviceFunctionsBase),
                                                                                std::move (fallbackList),
                                                                                true,
                                                                                [] (const juce::String&) {});
    updateCheckShare = std::make_unique<vyr::update::UpdateCheckShare>();
}

std::function<void (const juce::String&)> PluginProcessor::makeNewsLogger()
{
    return [] (const juce::String&) {};
}

void PluginProcessor::startCatalogueServices()
{
    newsService->startRefresh();
    productListService->startRefresh();
    // The address is read from the settings at this moment, whereas the two services above keep
    // the ones they were given at construction.
    updateCheckShare->startOnce (settingsStore->get (ids::serviceFeedBase).toString().toStdString());
}
