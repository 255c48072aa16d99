/*
 * Joins the upper panels of the face to the models, the engine and the host, and decides what
 * their keys do in each mode. The constructor wires everything and the destructor undoes what
 * outside objects hold. Mouse and MIDI presses meet in the same button components, so both reach
 * programmingKeyPressed, where song step editing takes a key before its segment function. Pad
 * presses are offered first to live erase, the erase page or a held digit. Two timers poll: one
 * follows the transport and the playing song step, the other shows the number pad when the display
 * wants digits.
 */
#include "FaceTopComponent.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "midi/ControlSurfaceBinder.h"
#include "state/IPadManager.h"

#include <cmath>

namespace tulo
{
namespace
{
    // Programming keys, left to right, by their segment-mode function.
    enum ProgrammingKey
    {
        // The values are the button indexes that the programming panel reports, and the offsets
        // added to firstProgrammingAction, so they must follow the order of the keys.
        metronomeKey = 0,
        swingKey = 1,
        copyKey = 2,
        timeSigKey = 3,
        segLengthKey = 4,
        eraseKey = 5,
        quantizeKey = 6,
        undoKey = 7
    };

    // Performance modes the programming keys toggle.
    constexpr int quantizeMode = PerformanceModeManager::quantize;
    constexpr int segmentLengthMode = PerformanceModeManager::segmentLength;
    constexpr int timeSignatureMode = PerformanceModeManager::timeSignature;
    constexpr int swingMode = PerformanceModeManager::swing;
    constexpr int countInMode = PerformanceModeManager::countIn;

    // Preferred heights; the layouts cut them down when the panel is too short.
    constexpr int menusHeight = 223, compactMenusHeight = 118, narrowMenusHeight = 306;
    constexpr int programmingHeight = 130, compactProgrammingHeight = 138, narrowProgrammingHeight = 134;
    constexpr int narrowMasterInset = 102;
    constexpr int overlayWidth = 264, overlayHeight = 396;

    // Key actions in the order the registrar publishes them.
    constexpr int bankAction = 0, firstMenuAction = 1, firstNavAction = 5, firstDigitAction = 9, modeAction = 19,
                  songSegmentAction = 20, firstProgrammingAction = 21;

    /** A held key: lights, calls its press and repeats, as under the mouse. */
    void pressKey (ButtonComponent& button)
    {
        button.setPressed (true, true);
    }

    void releaseKey (ButtonComponent& button)
    {
        button.setPressed (false, true);
    }

    /** A one-shot key: its action, then the short flash a click shows. */
    void clickKey (ButtonComponent& button)
    {
        // Calls the handler without entering a held state, so actions that use this need no
        // release hook.
        if (button.onPress)
            button.onPress();
        button.flashPressed();
    }
} // namespace

FaceTopComponent::FaceTopComponent (const FaceServices& servicesToUse)
    : services (servicesToUse), performanceModes (servicesToUse.pads), masterControl (servicesToUse.history, servicesToUse.sequencer)
{
    setComponentID ("faceTop");
    auto& engine = services.engine;

    // The lambda stays valid after the constructor returns, since capturing a reference by
    // reference binds to the engine itself. Gains outside 0 to 2 are clamped.
    mainMenus.onSampleGainChange = [&engine] (float gain)
    { engine.setSampleGain (juce::jlimit (0.0f, 2.0f, gain)); };
    // The handler above runs only on a change, so the engine is given the knob's starting gain
    // here.
    engine.setSampleGain (MainMenusComponent::gainForKnobValue (mainMenus.getSampleGainKnob().getValue()));

    // The menu panel hears of the menus first, then the master control.
    mainMenus.setMenuNavigationManager (&menuNavigation);
    masterControl.setMenuNavigationManager (&menuNavigation);
    masterControl.setPadManager (&services.pads);
    masterControl.setSampleLoader (&services.sampleLoader);
    masterControl.setScreenModeManager (&screenMode);
    programming.setScreenModeManager (&screenMode);

    // Built before the master control receives its raw pointer below.
    songEdit = std::make_unique<SongEditViewModel> (&services.songs, &services.sequencer, &services.mixes);
    songEdit->setEditHistory (&services.history);
    songEdit->readTempo = services.projectTempo;
    // A function rather than a value, so the editor sees the engine's mode at the time it asks.
    songEdit->readSp1200Mode = [&engine]
    { return engine.getSp1200Mode(); };
    songEdit->tempoEditable = services.standalone;
    masterControl.setSongModel (&services.songs);
    masterControl.setSongEditViewModel (songEdit.get());

    // Comparing with the host first means that a screen change which agrees with the current
    // playback mode does not set it again.
    songModeActivator = std::make_unique<SongModeActivator> (screenMode,
                                                             [&host = services.host] (bool songOn)
                                                             {
                                                                 // Playback follows: the current song in song mode, else the active segment.
                                                                 if (songOn != host.isSongMode())
                                                                     host.setSongMode (songOn);
                                                             });

    programming.onKeyPressed = [this] (int index)
    { programmingKeyPressed (index); };
    programming.onKeyReleased = [this] (int index)
    { programmingKeyReleased (index); };

    // The faders edit the active bank's pads, one undo step a gesture.
    performanceModes.setEditHistory (&services.history);
    performance.setPerformanceModeManager (&performanceModes);
    performance.setBankSource (&services.pads);

    // One capture function serves both the performance modes and the master control, so their
    // checkpoints are taken through the same host call.
    const auto checkpoint = [&host = services.host] (const juce::String& label)
    { return host.captureCheckpoint (label); };
    performanceModes.setCheckpointCapture (checkpoint);
    masterControl.setCheckpointCapture (checkpoint);
    masterControl.setPerformanceModeManager (&performanceModes);

    services.surfaceBinder.attach (&performanceModes, &menuNavigation, &screenMode);

    attachMachineActionRegistrar();
    services.host.addSwingListener (this);

    performanceModes.setRegionAllowance ([&host = services.host] (int pad)
                                         { return host.regionAllowanceEngineSamples (pad); });
    performanceModes.setSp1200ModeSource ([&engine]
                                          { return engine.getSp1200Mode(); });
    // Used after the fader values are reloaded and after a truncation. In filter mode the defaults
    // are refreshed before the ranges; the other modes need only the ranges.
    const auto refreshFaders = [this]
    {
        if (performanceModes.getMode() == PerformanceModeManager::filters)
            performance.refreshFilterFaderDefaults();
        performance.refreshFaderRanges();
    };
    performanceModes.setOnFaderValuesReloaded (refreshFaders);
    performanceModes.setOnTruncated (refreshFaders);
    performanceModes.setSampleStore (&engine.getSampleCache(), &engine);

    liveErase = std::make_unique<LiveEraseController> (services.recorder, engine, services.history, services.sequencer, services.pads);
    // The check keeps the help from being opened again when it is already up.
    liveErase->onStarted = [this]
    {
        if (! masterControl.isLiveEraseHelpShown())
            masterControl.setLiveEraseHelpVisible (true);
    };
    // The shown mark is cleared before the help is hidden, and the page is redrawn last so that it
    // reflects the ended erase.
    liveErase->onEnded = [this]
    {
        masterControl.clearLiveEraseHelpShown();
        masterControl.setLiveEraseHelpVisible (false);
        masterControl.refreshLcdPage();
    };
    // Closing the help also ends the erase, so the mode does not stay armed with nothing on the
    // display to show it.
    masterControl.setOnLiveEraseHelpDismissed ([this]
                                               { liveErase->stop(); });

    performance.updateMultiLamp();

    padDerivedRenderer = std::make_unique<PadDerivedRenderer> (services.pads);
    padDerivedRenderer->setSampleCache (&engine.getSampleCache());
    padDerivedRenderer->setCommitter (&engine);
    padDerivedRenderer->setEditHistory (&services.history);
    padDerivedRenderer->setVoiceCutter (&engine);
    masterControl.setPadDerivedRenderer (padDerivedRenderer.get());
    masterControl.setSampleCache (&engine.getSampleCache());

    addAndMakeVisible (mainMenus);
    addAndMakeVisible (programming);
    addAndMakeVisible (performance);
    addAndMakeVisible (masterControl);

    // The overlay's own close key only hides it; the digit buttons stay lent until the narrow
    // layout ends.
    portraitNumpad.onClose = [this]
    { showKeypadOverlay (false); };
    // Added hidden; showKeypadOverlay alone shows it.
    addChildComponent (portraitNumpad);

    masterControl.setOnLcdTapped ([this]
                                  { toggleKeypadOverlay(); });

    // Started last, because its tick uses the song editor and the master control set up above.
    songFollowTimer.startTimer (songFollowIntervalMs);
}

FaceTopComponent::~FaceTopComponent()
{
    // Outside objects let go first: the surface binder, the action hooks, the stop-all query and
    // the swing listener all lead back to this component or its children.
    services.surfaceBinder.detach();
    masterControl.setMenuNavigationManager (nullptr);
    mainMenus.setMenuNavigationManager (nullptr);
    actionRegistrar.detach();
    services.host.setStopAllModifierQuery (this, {});
    services.host.removeSwingListener (this);
    // The timers stop before liveErase is reset, since the erase tick dereferences it.
    portraitNumpadTimer.stopTimer();
    songFollowTimer.stopTimer();
    eraseLongPressTimer.stopTimer();
    liveErase.reset();
    // The digit buttons belong to the master control but sit in the overlay while narrow, so they
    // go back before either is destroyed.
    if (narrowLayout)
        returnKeypadButtons();
}

//==============================================================================
void FaceTopComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    mainMenus.setCompactLayout (compact);
    performance.setCompactLayout (compact);
    masterControl.setCompactLayout (compact);
    programming.setCompactLayout (compact);
    resized();
}

void FaceTopComponent::setNarrowLayout (bool narrow, int sectionGap)
{
    // Stored before the comparison, since the gap can change while the mode stays the same; the
    // layout then has to run again.
    narrowSectionGap = sectionGap;
    if (narrow == narrowLayout)
    {
        resized();
        return;
    }
    // Must be set before the buttons are lent, because showKeypadOverlay refuses to show anything
    // while this flag is false.
    narrowLayout = narrow;
    mainMenus.setNarrowLayout (narrow);
    programming.setNarrowLayout (narrow);
    performance.setNarrowLayout (narrow);
    masterControl.setNarrowLayout (narrow);
    if (narrow)
        lendKeypadButtons();
    else
        returnKeypadButtons();
    resized();
}

void FaceTopComponent::resized()
{
    if (narrowLayout)
        layOutNarrow();
    else
        layOutLandscape();
}

// Stacks menus, programming and performance in the left column and gives the master control the
// rest of the width at full height.
void FaceTopComponent::layOutLandscape()
{
    const auto width = getWidth(), height = getHeight();
    const auto extra = juce::jmax (0, width - compactExtraFrom);
    auto left = leftColumnWidth;
    // The left column gets three quarters of the extra width, and the master control a quarter, up
    // to 40. An extra of 100 is split 75 to 25, one of 200 is split 160 to 40, and at 160 both
    // branches agree.
    if (compactLayout)
        left += extra - (extra >= 160 ? 40 : extra / 4);
    left = juce::jmin (left, width);

    // Space is granted from the top down, so a short panel takes height from the lower sections
    // first. At 300 high in the normal layout the menus keep 223, programming gets 77 and
    // performance 0.
    const auto menus = juce::jmin (height, compactLayout ? compactMenusHeight : menusHeight);
    const auto programmingRows = juce::jmin (height - menus, compactLayout ? compactProgrammingHeight : programmingHeight);
    mainMenus.setBounds (0, 0, left, menus);
    programming.setBounds (0, menus, left, programmingRows);
    performance.setBounds (0, menus + programmingRows, left, height - menus - programmingRows);
    masterControl.setBounds (left, 0, width - left, height);
}

// Stacks the three sections at full width and lays the master control over the middle of the
// menus. Each step takes from rest, so heights and gaps cannot go negative.
void FaceTopComponent::layOutNarrow()
{
    const auto width = getWidth(), height = getHeight();
    const auto menus = juce::jmin (height, narrowMenusHeight);
    mainMenus.setBounds (0, 0, width, menus);
    auto rest = height - menus;

    const auto firstGap = juce::jmin (narrowSectionGap, rest);
    rest -= firstGap;
    const auto top = menus + firstGap;
    const auto programmingRows = juce::jmin (rest, narrowProgrammingHeight);
    programming.setBounds (0, top, width, programmingRows);
    rest -= programmingRows;

    const auto secondGap = juce::jmin (narrowSectionGap, rest);
    rest -= secondGap;
    // With a height of 600 and gaps of 10, programming starts at 316 and ends at 450, and
    // performance takes 140 from 460 to the bottom.
    performance.setBounds (0, top + programmingRows + secondGap, width, rest);

    // The knob fits both half the performance height and a quarter of its width, within 25 to 74.
    // At 200 high and 390 wide the limits are 53 and 81, so it is 53; at 140 high the result of 23
    // is raised to 25.
    const auto knob = juce::jlimit (25, 74, juce::jmin ((performance.getHeight() - 50) / 2 - 22, performance.getWidth() / 4 - 16));
    if (knob != masterControl.getNarrowKnobSize())
        masterControl.setNarrowKnobSize (knob);

    // The title's bounds are relative to the programming panel, so the panel's own y is added.
    // This needs the bounds set above, hence the late placement of the master control.
    const auto titleBottom = programming.getY() + programming.getTitle().getBottom() - 3;
    masterControl.setBounds (narrowMasterInset, 0, juce::jmax (0, width - 2 * narrowMasterInset), juce::jmax (0, titleBottom));

    // The overlay is centred on the programming and performance sections together; one without
    // area is left out.
    auto sections = programming.getBounds();
    if (sections.isEmpty())
        sections = performance.getBounds();
    else if (! performance.getBounds().isEmpty())
        sections = sections.getUnion (performance.getBounds());
    // The jmin keeps the bottom edge inside the panel. For sections from 316 to 600 in a height of
    // 600, centring gives 458 - 198 = 260, but 600 - 396 = 204 is the lowest allowed top.
    portraitNumpad.setBounds (sections.getX() + sections.getWidth() / 2 - overlayWidth / 2,
                              juce::jmin (height - overlayHeight, sections.getY() + sections.getHeight() / 2 - overlayHeight / 2), overlayWidth,
                              overlayHeight);
}

//==============================================================================
void FaceTopComponent::lendKeypadButtons()
{
    // The overlay borrows the master control's own digit buttons, so their handlers and MIDI hooks
    // work unchanged.
    for (int digit = 0; digit < MasterControlComponent::numDigits; ++digit)
        portraitNumpad.setKeyButton (digit, &masterControl.getNumpadButton (digit));
    // Seeds the state that portraitNumpadTick compares with, so the first tick does not repeat
    // this step.
    numpadWanted = masterControl.hasActiveLcdPrompt();
    showKeypadOverlay (numpadWanted);
    portraitNumpadTimer.startTimer (numpadPollIntervalMs);
}

// Also runs from the destructor. Polling stops first, so that no tick can reopen the overlay while
// the buttons move back.
void FaceTopComponent::returnKeypadButtons()
{
    portraitNumpadTimer.stopTimer();
    showKeypadOverlay (false);
    for (int digit = 0; digit < MasterControlComponent::numDigits; ++digit)
    {
        auto& button = masterControl.getNumpadButton (digit);
        // A button that is already a child of the master control is left as it is.
        if (button.getParentComponent() != &masterControl)
        {
            button.setVisible (true);
            masterControl.addAndMakeVisible (button);
        }
    }
    // The returned buttons still have the bounds they had in the overlay, so the master control
    // must lay them out again.
    masterControl.resized();
}

void FaceTopComponent::showKeypadOverlay (bool shown)
{
    // Outside the narrow layout a request to show becomes a request to hide, so a tap on the
    // display opens nothing there.
    shown = shown && narrowLayout;
    if (shown == portraitNumpad.isVisible())
        return;
    portraitNumpad.setVisible (shown);
    if (shown)
        portraitNumpad.toFront (false);
}

void FaceTopComponent::toggleKeypadOverlay()
{
    showKeypadOverlay (! portraitNumpad.isVisible());
}

void FaceTopComponent::portraitNumpadTick()
{
    const auto wanted = masterControl.hasActiveLcdPrompt();
    // Acts only when the prompt appears or goes away. If the user closes the overlay during a
    // prompt, wanted stays true on both sides and the overlay remains closed until the next
    // prompt.
    if (wanted == numpadWanted)
        return;
    numpadWanted = wanted;
    showKeypadOverlay (wanted);
}

//==============================================================================
int FaceTopComponent::absolutePad (int slot) const
{
    // Banks hold eight pads: slot 3 in bank 2 is pad 19.
    return slot + 8 * services.pads.getActiveBank();
}

void FaceTopComponent::swingChanged()
{
    // A swing change refreshes the display only while the swing mode is selected.
    if (performanceModes.getMode() == swingMode)
        masterControl.refreshLcdPage();
}

// The result tells the caller whether live erase took the press. Choosing a pad on the erase page
// returns false, so the caller can still handle the press in its usual way.
bool FaceTopComponent::pressSlotForErase (int slot)
{
    if (slot < 0 || slot >= 8)
        return false;
    if (liveErase->isArmed())
        return liveErase->holdPad (slot, absolutePad (slot));
    if (masterControl.isErasePageOpen())
        masterControl.selectErasePad (absolutePad (slot));
    return false;
}

// Takes a pad number from 0 to 31 across all banks, unlike the slot version, and only serves the
// erase page.
void FaceTopComponent::pressPadForErase (int pad)
{
    if (pad >= 0 && pad < 32 && masterControl.isErasePageOpen())
        masterControl.selectErasePad (pad);
}

void FaceTopComponent::releaseSlotForErase (int slot)
{
    liveErase->releaseSlot (slot);
}

void FaceTopComponent::releasePadForErase (int pad)
{
    // Passed on even if live erase is no longer armed, so a pad held when it ended is still
    // reported as released.
    if (pad >= 0 && pad < 32)
        liveErase->releasePad (pad);
}

bool FaceTopComponent::pressPadForModifier (int pad)
{
    if (pad < 0 || pad >= 32)
        return false;
    // An armed live erase comes before a held digit. The slot is the pad's place in its bank: pad
    // 19 is slot 3.
    if (liveErase->isArmed())
        return liveErase->holdPad (pad % 8, pad);
    if (masterControl.heldPadModifier() != 0)
        return masterControl.applyHeldDigitToPad (pad);
    return false;
}

bool FaceTopComponent::pressSlotForModifier (int slot)
{
    // A modifier of 0 means that no digit is held.
    if (slot < 0 || slot >= 8 || masterControl.heldPadModifier() == 0)
        return false;
    return masterControl.applyHeldDigitToPad (absolutePad (slot));
}

// True in both cases where pressPadForModifier may claim a pad.
bool FaceTopComponent::isPadInputTaken() const
{
    return liveErase->isArmed() || isHeldDigitModifierActive();
}

bool FaceTopComponent::isHeldDigitModifierActive() const
{
    return masterControl.heldPadModifier() != 0;
}

bool FaceTopComponent::isSongStepEditing() const
{
    return songEdit->isEditing();
}

//==============================================================================
void FaceTopComponent::togglePerformanceMode (int mode)
{
    // Pressing the key of the current mode goes back to mode 0; any other key switches straight to
    // its own mode.
    performanceModes.setMode (performanceModes.getMode() == mode ? 0 : mode);
}

bool FaceTopComponent::songStepKeyPressed (int index)
{
    // Both conditions are needed: in song mode without step editing, the keys keep their segment
    // functions.
    if (screenMode.getMode() != ScreenModeManager::songMode || ! songEdit->isEditing())
        return false;
    // The song functions of the keys; Trigger, Subsong and Edit have none here.
    switch (index)
    {
        case swingKey:
            songEdit->toggleRepeatPrompt();
            break;
        case segLengthKey:
            songEdit->insertStep();
            break;
        case eraseKey:
            songEdit->deleteStep();
            break;
        case quantizeKey:
            songEdit->toggleTempoPrompt();
            break;
        case undoKey:
            songEdit->toggleMixPrompt();
            break;
        // Keys without a song function do nothing, but the true below still uses them up, so they
        // cannot change a segment mode during step editing.
        default:
            break;
    }
    return true;
}

void FaceTopComponent::programmingKeyPressed (int index)
{
    if (songStepKeyPressed (index))
        return;
    switch (index)
    {
        case metronomeKey:
            togglePerformanceMode (countInMode);
            break;
        case swingKey:
            togglePerformanceMode (swingMode);
            break;
        case copyKey:
            // The copy page stays closed while live erase is armed.
            if (liveErase->isArmed())
                break;
            if (masterControl.isCopyPageOpen())
                masterControl.closeCopySegmentPage();
            else
                masterControl.openCopySegmentPage();
            break;
        case timeSigKey:
            togglePerformanceMode (timeSignatureMode);
            break;
        case segLengthKey:
            togglePerformanceMode (segmentLengthMode);
            break;
        case eraseKey:
            // A repeated press during one hold is ignored; otherwise it would restart the timer
            // and put off the long press.
            if (eraseKeyHeld)
                break;
            eraseKeyHeld = true;
            eraseLongPressFired = false;
            // Nothing is erased or opened yet: either the timer fires or the release decides.
            eraseLongPressTimer.startTimer (eraseLongPressMs);
            break;
        case quantizeKey:
            togglePerformanceMode (quantizeMode);
            break;
        case undoKey:
        {
            // Undo while anything is left to undo; only then redo, so one edit toggles.
            auto& history = services.history;
            if (history.getUndoManager().canUndo())
                history.undo();
            else if (history.getUndoManager().canRedo())
                history.redo();
            break;
        }
        default:
            break;
    }
}

void FaceTopComponent::programmingKeyReleased (int index)
{
    // A release without a recorded press is dropped, such as one that follows an Erase press taken
    // by song step editing.
    if (index != eraseKey || ! eraseKeyHeld)
        return;
    eraseKeyHeld = false;
    eraseLongPressTimer.stopTimer();
    // If the long press has already acted, the release only clears its mark, so one hold never
    // does both.
    if (! eraseLongPressFired)
        eraseShortPress();
    else
        eraseLongPressFired = false;
}

void FaceTopComponent::eraseLongPressTick()
{
    // Stopped at the first tick, so one hold fires once.
    eraseLongPressTimer.stopTimer();
    eraseLongPressFired = true;
    // Live erase is armed only while recording, with nothing armed and no erase page open.
    // Otherwise a long press does the same as a short one, without waiting for the release.
    if (! services.recorder.isRecording() || liveErase->isArmed() || masterControl.isErasePageOpen())
        eraseShortPress();
    else
        liveErase->arm();
}

// Closes whatever is active before opening anything: an armed live erase is stopped first, then an
// open page is closed, and only with neither is the page opened.
void FaceTopComponent::eraseShortPress()
{
    if (liveErase->isArmed())
        liveErase->stop();
    else if (masterControl.isErasePageOpen())
        masterControl.closeErasePage();
    else
        masterControl.openErasePage();
}

void FaceTopComponent::songFollowTick()
{
    masterControl.updateTransportDisplay();
    followPlayingSongStep();
}

void FaceTopComponent::followPlayingSongStep()
{
    if (screenMode.getMode() != ScreenModeManager::songMode || ! songEdit->isEditing())
        return;
    // The cursor walks with the song that plays, one past the last step at most.
    const auto playing = services.engine.getScheduler().getCurrentSongStep();
    // A negative step means there is no song position to follow, so the cursor stays where the
    // user left it.
    if (playing < 0)
        return;
    // The playing index counts from 0 and the cursor from 1. With 3 steps the cursor may reach 4:
    // playing index 1 gives cursor 2, and index 9 is held at 4. An empty song gives 1, and
    // maxSteps caps a full one.
    const auto target = juce::jmin (juce::jmax (juce::jmin (songEdit->stepCount() + 1, SongEditViewModel::maxSteps), 1), playing + 1);
    // goToStep takes the index counted from 0, hence the minus one; the comparison avoids moving
    // the cursor to where it already is.
    if (target != songEdit->getCurrentStep())
        songEdit->goToStep (target - 1);
}

//==============================================================================
int FaceTopComponent::faderValueFromControl (float value) noexcept
{
    // Not a number and negative infinity give 0, positive infinity 127; converting these to int
    // would be undefined.
    if (! std::isfinite (value))
        return value > 0.0f ? 127 : 0;
    // The inner limit runs before the cast, so a huge value cannot overflow int: 1e9 becomes 1000
    // and then 127. In the default rounding mode halves go to the even number, so 62.5 gives 62
    // and 63.5 gives 64.
    return juce::jlimit (0, 127, static_cast<int> (std::nearbyint (juce::jlimit (-1.0f, 1000.0f, value))));
}

// Fills a table of hooks by action number and hands it to the registrar. Most hooks work the
// on-screen controls rather than the models, so a MIDI press lights the key and takes the same
// path as the mouse.
void FaceTopComponent::attachMachineActionRegistrar()
{
    MachineActionHooks hooks;
    auto* pads = &services.pads;
    hooks.press[bankAction] = [pads]
    { pads->selectNextBank(); };

    for (int i = 0; i < MainMenusComponent::numSections; ++i)
        hooks.press[static_cast<size_t> (firstMenuAction + i)] = [button = &mainMenus.getSectionButton (i)]
        { clickKey (*button); };

    for (int i = 0; i < MasterControlComponent::numNavButtons; ++i)
    {
        // The pointer is copied into each hook, so it outlives the loop; the button must outlive
        // the registrar's attachment, which the destructor ends.
        auto* button = &masterControl.getNavButton (i);
        hooks.press[static_cast<size_t> (firstNavAction + i)] = [button]
        { pressKey (*button); };
        hooks.release[static_cast<size_t> (firstNavAction + i)] = [button]
        { releaseKey (*button); };
    }

    for (int digit = 0; digit < MasterControlComponent::numDigits; ++digit)
    {
        auto* button = &masterControl.getNumpadButton (digit);
        hooks.press[static_cast<size_t> (firstDigitAction + digit)] = [button]
        { pressKey (*button); };
        hooks.release[static_cast<size_t> (firstDigitAction + digit)] = [button]
        { releaseKey (*button); };
    }

    hooks.press[modeAction] = [button = &performance.getModeCycleButton()]
    { clickKey (*button); };
    hooks.press[songSegmentAction] = [button = &programming.getSongSegmentButton()]
    { clickKey (*button); };
    hooks.songSegmentState = [modes = &screenMode]
    { return modes->getMode() == ScreenModeManager::songMode; };

    for (int i = 0; i < ProgrammingComponent::numButtons; ++i)
    {
        // These keys need both hooks, since Erase tells a short press from a long one by its
        // release.
        auto* button = &programming.getButton (i);
        hooks.press[static_cast<size_t> (firstProgrammingAction + i)] = [button]
        { pressKey (*button); };
        hooks.release[static_cast<size_t> (firstProgrammingAction + i)] = [button]
        { releaseKey (*button); };
    }

    // Knobs move with a synchronous change, so their own handlers run as under the mouse.
    std::array<KnobComponent*, MachineActionHooks::knobCount> knobs { &masterControl.getKnob (0), &masterControl.getKnob (1),
                                                                      &mainMenus.getSampleGainKnob() };
    // The array order sets the hook slots: the two master control knobs are 0 and 1, the sample
    // gain knob is 2.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        hooks.knobSet[i] = [knob = knobs[i]] (float value)
        { knob->setValue (value, juce::sendNotificationSync); };
        hooks.knobGet[i] = [knob = knobs[i]]
        { return static_cast<float> (knob->getValue()); };
    }

    // A MIDI fader moves the model; the on-screen fader follows the manager's notification.
    for (int i = 0; i < PerformanceModeManager::numFaders; ++i)
    {
        hooks.faderSet[static_cast<size_t> (i)] = [modes = &performanceModes, i] (float value)
        { modes->setFaderValue (i, faderValueFromControl (value)); };
        hooks.faderGet[static_cast<size_t> (i)] = [modes = &performanceModes, i]
        { return static_cast<float> (modes->faderValue (i)); };
    }

    hooks.tapPress = [this]
    {
        // Checked at each press, so a Tap/Repeat key provided later is used. Without one the tempo
        // is still tapped, but no pad repeat begins.
        if (tapRepeatButton != nullptr)
            pressKey (*tapRepeatButton);
        else
            masterControl.handleTapTempo();
    };
    hooks.tapRelease = [this]
    {
        if (tapRepeatButton != nullptr)
            releaseKey (*tapRepeatButton);
    };

    // The table is moved away here, so every hook must be filled in before this line.
    actionRegistrar.attach (services.controls, std::move (hooks));

    // Holding Enter is what the host sees as the stop-all modifier. The query reads the button's
    // live state and is withdrawn in the destructor under the same owner.
    services.host.setStopAllModifierQuery (this, [enter = &masterControl.getNavButton (MasterControlComponent::enter)]
                                           { return enter->isPressed(); });
}
} // namespace tulo
