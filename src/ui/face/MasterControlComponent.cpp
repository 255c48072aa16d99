// The master control panel itself: its children, its parts and the parts of the machine the
// face attaches, the listeners it registers, and the services it hands on.

#include "ui/face/MasterControlParts.h"

#include "edit/MidiAssignController.h"
#include "state/IPadManager.h"
#include "state/PadParameterRules.h"
#include "state/SequencerModel.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    /** The settings icon is drawn light on the dark panel: its colours inverted, alpha kept. */
    juce::Image invertedColours (const juce::Image& source)
    {
        // An icon that could not be loaded gives a null image back, since there are no pixels to
        // read.
        if (! source.isValid())
            return {};
        auto image = source.convertedToFormat (juce::Image::ARGB);
        // An image already in ARGB comes back from the conversion sharing its pixels with the
        // source, so without this copy the inversion would also change the source image.
        image.duplicateIfShared();
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The colour is read with its alpha divided out, so the channels can be inverted
                // on their own: a half-transparent grey of 0.2 becomes 0.8 and stays half
                // transparent.
                const auto colour = pixels.getPixelColour (x, y);
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (1.0f - colour.getFloatRed(), 1.0f - colour.getFloatGreen(), 1.0f - colour.getFloatBlue(), colour.getFloatAlpha()));
            }
        return image;
    }
} // namespace

// Wires the parts together by reference, so the order matters: a part is built after those it is
// given. The panel's keys and knobs are dereferenced here, which means they must exist before this
// runs.
MasterControlComponent::Parts::Parts (MasterControlComponent& panel, EditHistory& history, SequencerModel& sequencer)
    : links (history, sequencer),
      screen (panel.lcd, [&panel]
              {
                  // A report over a pad's question gives way to the question again.
                  auto& actions = panel.parts->padActions;
                  // The panel's parts pointer is looked up when this function runs, not when it is
                  // made. During this constructor the pointer is still null, so nothing may
                  // trigger the function until the panel has stored its parts.
                  if (actions.isPadPromptPending())
                      actions.drawPadPromptPage();
                  else
                      panel.refreshLcdPage(); }),
      context { screen, pages, prompts, links, panel },
      confirm (screen),
      preview (context),
      home (context, services.transport),
      tempo (context, services.transport, services.mode, home, *panel.navButtons[left], *panel.navButtons[right]),
      modes (context, services.mode),
      songEdit (context, home),
      padActions (context, services.pad, services.mix),
      disk (context, confirm, services.disk),
      midi (context, confirm, services.midi),
      mix (context, services.mix, *panel.knobs[0]),
      segments (context, services.transport, { home, tempo, modes }),
      sequence (context, services.transport, services.mode, *panel.knobs[1]),
      sound (context, services.mode),
      effects (context),
      sampling (context, services.sampling),
      order (context, services.mode, { confirm, disk, midi, modes, mix, segments, sequence, sound, effects, sampling, preview, songEdit, home, tempo }),
      keys (context, { order, confirm, disk, midi, modes, mix, padActions, segments, sequence, sound, effects, sampling, songEdit, tempo, home, *panel.numpadButtons[0], *panel.numpadButtons[1] }),
      dispatch (context, services.disk, { confirm, disk, midi, modes, mix, padActions, preview, sampling, segments, songEdit, sound, tempo }),
      reactions (context, services.transport, { disk, midi, modes, segments, sequence, sound, effects, sampling, preview, songEdit, home, tempo }),
      layout ({ panel, panel.sectionTitle, panel.lcd, panel.navButtons, panel.numpadButtons, panel.knobs, panel.settingsButton, panel.undoButton, panel.redoButton })
{
}

// Builds in a fixed order: first the visible controls, then the parts that refer to them, then the
// knob callbacks that use the parts, and last the first screen. The key callbacks are set before
// the parts exist, which works because they run only on a later press.
MasterControlComponent::MasterControlComponent (EditHistory& editHistory, SequencerModel& sequencerModel)
{
    setComponentID ("masterControl");
    addAndMakeVisible (sectionTitle);

    const auto setUpImageButton = [this] (juce::ImageButton& button, const char* id, const char* text, const juce::Image& image,
                                          std::function<void()>& callback)
    {
        button.setComponentID (id);
        button.setTitle (text);
        button.setTooltip (text);
        // Neither a click nor tabbing gives these buttons the keyboard focus, so typing keeps
        // going where it went before.
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setWantsKeyboardFocus (false);
        // One image serves all three states, at full opacity at rest, 0.8 under the mouse and 0.6
        // while pressed, scaled to the button with its proportions kept.
        button.setImages (false, true, true, image, 1.0f, {}, image, 0.8f, {}, image, 0.6f, {});
        // Holds a reference to the panel's own member, not a copy, so actions given later through
        // setTitleButtonActions take effect. A copy would keep the empty function from
        // construction.
        button.onClick = [&callback]
        {
            if (callback)
                callback();
        };
        // Unlike addAndMakeVisible this leaves the button hidden, so it has to be made visible
        // separately.
        addChildComponent (button);
    };
    setUpImageButton (settingsButton, "masterControlSettingsButton", "Settings", invertedColours (MachineAssets::settings()), onSettings);
    setUpImageButton (undoButton, "masterControlUndoButton", "Undo", MachineAssets::waveIcon (MachineAssets::WaveIcon::undo), onUndo);
    setUpImageButton (redoButton, "masterControlRedoButton", "Redo", MachineAssets::waveIcon (MachineAssets::WaveIcon::redo), onRedo);
    // Undo and Redo start disabled until someone reports that there is something to undo or redo.
    setUndoRedoEnabled (false, false);

    addAndMakeVisible (lcd);

    // The order fixes the key numbers: handleNavKey receives the index, and the MIDI button slots
    // count up from it.
    const char* const navIds[] = { "button-tempo", "button-left", "button-right", "button-enter" };
    for (int key = 0; key < numNavButtons; ++key)
    {
        auto& button = navButtons[static_cast<size_t> (key)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setComponentID (navIds[key]);
        button->onPress = [this, key]
        { handleNavKey (key); };
        addAndMakeVisible (*button);
    }

    // The array index is the digit itself, zero first, whatever the order of the keys on the
    // panel.
    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = numpadButtons[static_cast<size_t> (digit)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setComponentID ("button-numpad-" + juce::String (digit));
        button->onPress = [this, digit]
        { handleNumpadDigit (digit); };
        // Digits report the release as well as the press, unlike the navigation keys above.
        button->onRelease = [this, digit]
        { handleNumpadRelease (digit); };
        addAndMakeVisible (*button);
    }

    // Knob 0 is the mix knob and knob 1 the metronome knob; the parts and the callbacks below pick
    // them by these indices.
    const char* const knobIds[] = { "knob-mix-volume", "knob-metronome-volume" };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i] = std::make_unique<KnobComponent>();
        knobs[i]->setComponentID (knobIds[i]);
        addAndMakeVisible (*knobs[i]);
    }

    // Has to come after the loops above, since the parts take references to the keys and knobs
    // themselves.
    parts = std::make_unique<Parts> (*this, editHistory, sequencerModel);

    auto& mixKnob = *knobs[0];
    // The captured knob is held by pointer in the panel's array, so the reference stays good as
    // long as the callback does.
    mixKnob.onValueChange = [this, &mixKnob]
    {
        // The service is looked up on each change, so one set later is picked up, and without one
        // the knob merely turns. The position is cut to a whole step before it is converted to
        // gain.
        if (const auto& setMasterFader = parts->services.mix.setMasterFader)
            setMasterFader (gainFromFaderPosition (static_cast<float> (std::trunc (mixKnob.getValue()))));
        // The page is redrawn for a change only during a drag; a value set in another way reaches
        // the service but does not redraw the screen.
        if (parts->pages.mixKnobDragging)
            refreshLcdPage();
    };
    mixKnob.onDragStart = [this]
    {
        // The flag changes before the redraw, so that the refresh already sees the drag as begun;
        // the end of the drag keeps the same order.
        parts->pages.mixKnobDragging = true;
        refreshLcdPage();
    };
    mixKnob.onDragEnd = [this]
    {
        parts->pages.mixKnobDragging = false;
        refreshLcdPage();
    };
    auto& metronomeKnob = *knobs[1];
    // Keeps a reference to the sequencer model, which must therefore outlive this panel.
    metronomeKnob.onValueChange = [this, &metronomeKnob, &sequencerModel]
    {
        // The whole part of the value over 127, so 100.9 gives 100 / 127, about 0.79, and 127
        // gives exactly 1.
        const auto level = juce::jlimit (0.0f, 1.0f, static_cast<float> (std::trunc (metronomeKnob.getValue())) / 127.0f);
        // The model gets the level even when no service is set, so the two are told separately.
        sequencerModel.setMetronomeGain (level);
        if (const auto& setMetronomeGain = parts->services.mix.setMetronomeGain)
            setMetronomeGain (level);
    };

    showHomeScreen();
}

MasterControlComponent::~MasterControlComponent()
{
    // The setters unregister the panel through the links in parts, so this must happen while parts
    // still exists, and the managers still attached must be alive. Passing null makes the first
    // two return before they would show the home screen.
    setMenuNavigationManager (nullptr);
    setScreenModeManager (nullptr);
    setPerformanceModeManager (nullptr);
    setPadManager (nullptr);
    parts->screen.cancelMessage();
}

//==============================================================================
// Services and callbacks.

void MasterControlComponent::setServices (MasterControlTransportServices services) { parts->services.transport = std::move (services); }
// The overload is picked by the argument's type and replaces that whole group, so a function left
// empty in the new group is gone even if the old group had it.
void MasterControlComponent::setServices (MasterControlMixServices services) { parts->services.mix = std::move (services); }
void MasterControlComponent::setServices (MasterControlModeServices services) { parts->services.mode = std::move (services); }
void MasterControlComponent::setServices (MasterControlDiskServices services) { parts->services.disk = std::move (services); }
void MasterControlComponent::setServices (MasterControlPadServices services) { parts->services.pad = std::move (services); }
void MasterControlComponent::setServices (MasterControlMidiServices services) { parts->services.midi = std::move (services); }
void MasterControlComponent::setServices (MasterControlSamplingServices services) { parts->services.sampling = std::move (services); }
// Refers to the live services, so a later setServices shows through a reference already held.
const MasterControlServices& MasterControlComponent::getServices() const noexcept { return parts->services; }

void MasterControlComponent::forEachService (const ServiceVisitor& visit) const
{
    // This callback is kept by the pad actions and not in a service group, so it is reported
    // separately before the groups.
    visit ({ "onFlashPad", parts->padActions.hasFlashPad() });
    parts->services.forEachService (visit, isStandalone());
}

// The MIDI part holds the only copy of this setting in the panel; forEachService reads it back
// from there.
void MasterControlComponent::setStandalone (bool isStandalone) noexcept { parts->midi.setStandalone (isStandalone); }
bool MasterControlComponent::isStandalone() const noexcept { return parts->midi.isStandalone(); }

// This callback and the four after it are handed straight to the part concerned, and the panel
// keeps no copy.
void MasterControlComponent::setOnFlashPad (std::function<void (int pad)> callback) { parts->padActions.setOnFlashPad (std::move (callback)); }
void MasterControlComponent::setCheckpointCapture (std::function<std::optional<int> (const juce::String& label)> capture) { parts->segments.setCheckpointCapture (std::move (capture)); }
void MasterControlComponent::setOnLiveEraseHelpDismissed (std::function<void()> callback) { parts->segments.setOnLiveEraseHelpDismissed (std::move (callback)); }
void MasterControlComponent::setOnLcdTapped (std::function<void()> callback) { parts->layout.setOnLcdTapped (std::move (callback)); }
void MasterControlComponent::setOnSegmentOrSongChanged (std::function<void()> callback) { parts->reactions.setOnSegmentOrSongChanged (std::move (callback)); }

void MasterControlComponent::setTitleButtonActions (std::function<void()> settings, std::function<void()> undo, std::function<void()> redo)
{
    // The buttons refer to these members, so assigning them is enough and nothing has to be
    // connected again. An empty function makes its button do nothing.
    onSettings = std::move (settings);
    onUndo = std::move (undo);
    onRedo = std::move (redo);
}

void MasterControlComponent::setUndoRedoEnabled (bool canUndo, bool canRedo)
{
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);
}

//==============================================================================
// The attached parts of the machine.

void MasterControlComponent::setMenuNavigationManager (MenuNavigationManager* manager)
{
    if (auto* old = parts->links.menuNavigation())
    {
        // The panel listens in two places, to the manager and to its numpad, and has to leave
        // both.
        old->removeListener (static_cast<MenuNavigationManager::Listener*> (this));
        old->getNumpad().removeListener (this);
    }
    // The link changes only after the old manager has been left, because the old one is found
    // through it.
    parts->links.setMenuNavigation (manager);
    // Detaching ends here, so the screen is left as it is.
    if (manager == nullptr)
        return;
    manager->addListener (static_cast<MenuNavigationManager::Listener*> (this));
    manager->getNumpad().addListener (this);
    showHomeScreen();
}

MenuNavigationManager* MasterControlComponent::getMenuNavigationManager() const noexcept { return parts->links.menuNavigation(); }

void MasterControlComponent::setScreenModeManager (ScreenModeManager* manager)
{
    if (auto* old = parts->links.screenMode())
        old->removeListener (static_cast<ScreenModeManager::Listener*> (this));
    parts->links.setScreenMode (manager);
    if (manager == nullptr)
        return;
    // The new manager is already linked when the panel starts to listen, so a callback from it
    // finds the right one in the links.
    manager->addListener (static_cast<ScreenModeManager::Listener*> (this));
    showHomeScreen();
}

void MasterControlComponent::setPerformanceModeManager (PerformanceModeManager* manager)
{
    if (auto* old = parts->links.performanceModes())
        old->removeListener (static_cast<PerformanceModeManager::Listener*> (this));
    parts->links.setPerformanceModes (manager);
    if (manager != nullptr)
        manager->addListener (static_cast<PerformanceModeManager::Listener*> (this));
    // Runs for null too, which switches the watching off; it comes after the link has been
    // replaced.
    parts->effects.watchHistory (manager != nullptr);
}

void MasterControlComponent::setPadManager (IPadManager* manager)
{
    if (auto* old = parts->links.padManager())
        old->removeListener (this);
    parts->links.setPadManager (manager);
    // The pad analysis holds its own manager, so both places have to be changed together or it
    // would go on with the old one.
    padAnalysis.setPadManager (manager);
    if (manager != nullptr)
        manager->addListener (this);
}

void MasterControlComponent::setSampleCache (SampleCache* cache) noexcept
{
    parts->links.setSampleCache (cache);
    // As with the pad manager, the cache goes both to the links and to the analysis.
    padAnalysis.setSampleCache (cache);
}

void MasterControlComponent::setSampleLoader (ISampleLoader* loader) noexcept { parts->links.setSampleLoader (loader); }
void MasterControlComponent::setPadDerivedRenderer (PadDerivedRenderer* renderer) noexcept { parts->links.setPadDerivedRenderer (renderer); }
PadDerivedRenderer* MasterControlComponent::getPadDerivedRenderer() const noexcept { return parts->links.padDerivedRenderer(); }
void MasterControlComponent::setSongModel (SongModel* model) noexcept { parts->links.setSongModel (model); }
// Goes to the song edit page itself and not to the shared links, unlike the song model.
void MasterControlComponent::setSongEditViewModel (SongEditViewModel* viewModel) { parts->songEdit.setSongEditViewModel (viewModel); }

void MasterControlComponent::setMixModels (MixesModel* mixes, EffectsController* effects, PadGroupModel* groups, MasterStripModel* master) noexcept
{
    // The four models are split: the effects controller goes into the shared links, the other
    // three to the mix pages.
    parts->links.setEffectsController (effects);
    parts->mix.setMixModels (mixes, groups, master);
}

void MasterControlComponent::setMidiAssignController (MidiAssignController* controller)
{
    // Tempo, Left, Right and Enter on button slots 5..8, the keypad on 9..18, the Mix and
    // Metronome knobs on knob slots 0 and 1; null only leaves the old controller.
    assignController = controller;
    // The numbering goes on from the main menus' keys, which use button slots 1 to 4, while knob
    // slot 2 belongs to their sample gain.
    for (int key = 0; key < numNavButtons; ++key)
        navButtons[static_cast<size_t> (key)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, 5 + key));
    for (int digit = 0; digit < numDigits; ++digit)
        numpadButtons[static_cast<size_t> (digit)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, 9 + digit));
    for (int knob = 0; knob < numKnobs; ++knob)
        knobs[static_cast<size_t> (knob)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::knob, knob));
}

// A ValueTree is a handle to shared data, so the page sees the same metadata the caller holds, not
// a snapshot.
void MasterControlComponent::watchProjectMetadata (juce::ValueTree metadata) { parts->home.watchProjectMetadata (std::move (metadata)); }
void MasterControlComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) { parts->home.valueTreePropertyChanged (tree, property); }

// The parts are created once in the constructor and not replaced, so these references hold for as
// long as the panel lives.
MasterControlDiskPages& MasterControlComponent::getDiskPages() noexcept { return parts->disk; }
MasterControlSamplingPages& MasterControlComponent::getSamplingPages() noexcept { return parts->sampling; }
MasterControlSegmentPages& MasterControlComponent::getSegmentPages() noexcept { return parts->segments; }
MasterControlSoundPages& MasterControlComponent::getSoundPages() noexcept { return parts->sound; }
MasterControlTempoPage& MasterControlComponent::getTempoPage() noexcept { return parts->tempo; }

//==============================================================================
// Layout and painting.

void MasterControlComponent::setCompactLayout (bool compact) { parts->layout.setCompactLayout (compact); }
// The layout part keeps the layout state and the getters read it back from there; the panel has no
// flags of its own to hold in step.
void MasterControlComponent::setNarrowLayout (bool narrow) { parts->layout.setNarrowLayout (narrow); }
void MasterControlComponent::setNarrowKnobSize (int size) { parts->layout.setNarrowKnobSize (size); }
bool MasterControlComponent::isCompactLayout() const noexcept { return parts->layout.isCompactLayout(); }
bool MasterControlComponent::isNarrowLayout() const noexcept { return parts->layout.isNarrowLayout(); }
int MasterControlComponent::getNarrowKnobSize() const noexcept { return parts->layout.getNarrowKnobSize(); }
void MasterControlComponent::paint (juce::Graphics& g) { parts->layout.paint (g); }
// Goes straight through the parts pointer, so the panel must not be given a size in its
// constructor before the parts are built.
void MasterControlComponent::resized() { parts->layout.layOut(); }

//==============================================================================
// The listeners.

void MasterControlComponent::menuChanged (MenuNavigationManager::MenuId id) { parts->dispatch.menuChanged (id); }
// Events from the menus and the numpad go to dispatch; changes of mode, segment, song, tempo,
// faders and pads go to reactions.
void MasterControlComponent::highlightChanged (MenuNavigationManager::MenuId id, int index) { parts->dispatch.highlightChanged (id, index); }
void MasterControlComponent::submenuSelected (MenuNavigationManager::MenuId id, int number) { parts->dispatch.submenuSelected (id, number); }
void MasterControlComponent::digitEntered (int digit, int position) { parts->dispatch.digitEntered (digit, position); }
// The number itself is dropped here, so dispatch learns only that an entry was completed.
void MasterControlComponent::numberEntered (int) { parts->dispatch.numberEntered(); }
void MasterControlComponent::entryCancelled() { parts->dispatch.entryCancelled(); }
void MasterControlComponent::entryCleared() { parts->dispatch.entryCleared(); }
void MasterControlComponent::modeChanged (int) { parts->reactions.modeChanged(); }
void MasterControlComponent::segmentChanged (int segment) { parts->reactions.segmentChanged (segment); }
void MasterControlComponent::songChanged (int song) { parts->reactions.songChanged (song); }
// The new tempo is not passed on; the same goes for the number of the mode and of the bank in
// their callbacks, so those reactions get no value from here.
void MasterControlComponent::tempoChanged (double) { parts->reactions.tempoChanged(); }
void MasterControlComponent::performanceModeChanged (int mode) { parts->reactions.performanceModeChanged (mode); }
void MasterControlComponent::faderValueChanged (int fader, int value) { parts->reactions.faderValueChanged (fader, value); }
void MasterControlComponent::bankSwitched (int) { parts->reactions.bankSwitched(); }
void MasterControlComponent::selectedPadChanged (int pad) { parts->reactions.selectedPadChanged (pad); }
} // namespace tulo
