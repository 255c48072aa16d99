#include "PluginEditor.h"

#include "edit/MidiAssignController.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/KeyboardHook.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace
{
// keyActions' actions.
enum KeyAction
{
    pressLeft = 8,
    pressRight = 9,
    faderUp = 10,
    faderDown = 11,
    pressEnter = 12,
    escapeNothing = 13,
    firstDigit = 14, // 14..23: digits 0..9
    pressSpace = 24,
    equalsNothing = 30
};

constexpr int songSegmentReleaseMs = 100;

constexpr int padKey (int slot) { return slot; }
constexpr int menuKey (int index) { return keyNumber (PhysicalKey::q) + index; }
constexpr int programmingKey (int index) { return keyNumber (PhysicalKey::a) + index; }
constexpr int digitKey (int digit) { return digit == 0 ? keyNumber (PhysicalKey::digit0) : keyNumber (PhysicalKey::digit1) + digit - 1; }

bool isDown (PhysicalKey key)
{
    return isPhysicalKeyDown (keyNumber (key));
}

/** The first of `count` key positions that is down; with none down, the one that types this key
    code in the current layout: a key tapped and released before its press is handled still
    names its own position, as a pad key's press does. -1 for neither. */
int heldOrTyped (int keyCode, int (*keyAt) (int), int count)
{
    for (int index = 0; index < count; ++index)
        if (isPhysicalKeyDown (keyAt (index)))
            return index;
    const auto lower = [] (int code)
    { return static_cast<int> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (code))); };
    for (int index = 0; index < count; ++index)
        if (const auto typed = padKeyCode (keyAt (index)); typed != 0 && lower (typed) == lower (keyCode))
            return index;
    return -1;
}

tulo::FaceplateComponent* faceOf (MachineView* view)
{
    return view != nullptr ? view->getFaceplate() : nullptr;
}

tulo::ButtonComponent* songSegmentButtonOf (MachineView* view)
{
    auto* face = faceOf (view);
    return face != nullptr ? &face->getTop().getProgramming().getSongSegmentButton() : nullptr;
}

void pressKey (tulo::ButtonComponent* button)
{
    if (button != nullptr)
        button->pressFromKey();
}

void releaseKey (tulo::ButtonComponent* button)
{
    if (button != nullptr)
        button->releaseFromKey();
}

// Ctrl + letter opens a view in the standalone program (the menu's letters).
int viewIdForLetter (int upperKeyCode)
{
    switch (upperKeyCode)
    {
        case 'P': return 1;
        case 'E': return 9;
        case 'T': return 2;
        case 'K': return 3;
        case 'D': return 7;
        case 'F': return 4;
        case 'B': return 5;
        case 'M': return 6;
        default: return -1;
    }
}
} // namespace

//==============================================================================
void PluginEditor::fillKeyActions()
{
    keyActions[juce::KeyPress::leftKey] = pressLeft;
    keyActions[juce::KeyPress::rightKey] = pressRight;
    keyActions[juce::KeyPress::upKey] = faderUp;
    keyActions[juce::KeyPress::downKey] = faderDown;
    keyActions[juce::KeyPress::returnKey] = pressEnter;
    keyActions[juce::KeyPress::escapeKey] = escapeNothing;
    for (int digit = 0; digit < 10; ++digit)
    {
        keyActions[juce::KeyPress::numberPad0 + digit] = firstDigit + digit;
        keyActions['0' + digit] = firstDigit + digit;
    }
    keyActions[juce::KeyPress::spaceKey] = pressSpace;
    keyActions['='] = equalsNothing;
}

void PluginEditor::startKeyHookWhenDue()
{
    // A host builds the editor before it attaches it, and the framework's wrapper makes the
    // host's thread the message thread only on attaching: until then the editor's timer runs on
    // the wrapper's own thread, which the host's release of the editor is not. So a VST3's hook
    // starts once the host has attached the editor (it is on the desktop, inside the host's
    // window), on the thread that serves it then, and again when a host hands the messages to
    // another thread; an editor never attached never starts it. The standalone program and an
    // editor a test holds are made on the message thread: theirs starts at once. Keys reach the
    // editor only in its own window.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_VST3 && getPeer() == nullptr)
        return;
    const auto thread = juce::Thread::getCurrentThreadId();
    if (keyHookInstalled && thread == keyHookThread)
        return;
    keyHookInstalled = true;
    keyHookThread = thread;
    installKeyboardHook (
        this, [editor = juce::Component::SafePointer<PluginEditor> (this)] (int key, bool down)
        {
            if (editor != nullptr)
                editor->handleNativeKeyEvent (key, down); },
        [this]
        { return keyboardStateSource().windowOf (*this); });
}

void PluginEditor::parentHierarchyChanged()
{
    startKeyHookWhenDue();
    // Keys typed while the window itself holds the focus reach the machine too.
    auto* top = getTopLevelComponent();
    if (top == keyListenerHost.getComponent())
        return;
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (&topLevelKeys);
    keyListenerHost = top != this ? top : nullptr;
    if (keyListenerHost != nullptr)
        keyListenerHost->addKeyListener (&topLevelKeys);
}

//==============================================================================
bool PluginEditor::isKeyboardCapturedElsewhere() const
{
    if (machineView == nullptr)
        return false;
    if (auto* text = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()))
        if (! text->isReadOnly() && text->isEnabled() && text->isShowing())
            return true;
    return isPromptOverFace();
}

bool PluginEditor::typedKeysHeld()
{
    // The name typed for a file dialog that did not open (the LCD says why) plays nothing.
    return machineView != nullptr && machineView->getExportVerbs().holdTypedKey();
}

bool PluginEditor::isPromptOverFace() const
{
    return machineView != nullptr
           && (juce::Component::getCurrentlyModalComponent() != nullptr || (newsOverlay != nullptr && newsOverlay->isVisible()) || storePanel.isVisible()
               || machineView->isOverlayShowing());
}

bool PluginEditor::isEditorViewOpen() const
{
    return machineView != nullptr && machineView->getViewSwitcher().isEditorViewOpen();
}

//==============================================================================
void PluginEditor::handleNativeKeyEvent (int physicalKey, bool isDown)
{
    const auto key = static_cast<PhysicalKey> (physicalKey);
    // The tap counted as the face's key, wherever the focus is now: the server has toggled the
    // lock by now, and toggling it back undoes this tap alone, however many other taps of the
    // key came in the same batch (a lock read at the press would put back another tap's).
    if (key == PhysicalKey::capsLock && ! isDown)
    {
        auto locked = false;
        if (std::exchange (capsLockTapped, false) && keyboardStateSource().readCapsLock (locked))
            keyboardStateSource().setCapsLock (! locked);
        return;
    }
    // A hook key typed into a clicked field that the window handed the keyboard away from
    // finds the field holding it again.
    clickFocus.reclaimIfHandedBack();
    if (isKeyboardCapturedElsewhere() && isDown)
        return;
    if (isDown && typedKeysHeld())
        return;
    if (isDown)
        dismissScrollingLcdMessage();

    auto* grid = machineView != nullptr ? machineView->getDrumGridEditor() : nullptr;
    if (key == PhysicalKey::rightAlt && grid != nullptr && grid->isVisible())
    {
        if (! isDown)
            rightAltLatch = false;
        else if (! std::exchange (rightAltLatch, true))
            grid->runStopPressed();
        return;
    }

    if (isEditorViewOpen())
        return;
    if (machineView != nullptr && machineView->getViewSwitcher().isMixerDeskVisible() && key != PhysicalKey::leftAlt)
        return;

    switch (key)
    {
        case PhysicalKey::enter:
        case PhysicalKey::numpadEnter:
            if (isDown)
                pressNavButton (tulo::MasterControlComponent::enter);
            else
                releaseNavButton (tulo::MasterControlComponent::enter);
            break;
        case PhysicalKey::capsLock:
        {
            // One short press per tap of the key; a tap that comes before the last one's press
            // has let go (two read in one batch) lets it go first, so neither is lost.
            capsLockTapped = true;
            releaseKey (songSegmentButtonOf (machineView.get()));
            pressSongSegment();
            const auto tap = ++songSegmentTaps;
            juce::Timer::callAfterDelay (songSegmentReleaseMs, [editor = juce::Component::SafePointer<PluginEditor> (this), tap]
                                         {
                                             if (editor != nullptr && editor->songSegmentTaps == tap)
                                                 releaseKey (songSegmentButtonOf (editor->machineView.get())); });
            break;
        }
        case PhysicalKey::leftAlt:
            if (isDown && ! leftAltLatch)
            {
                leftAltLatch = true;
                pressBank();
            }
            else if (! isDown && leftAltLatch)
            {
                leftAltLatch = false;
                releaseBank();
            }
            break;
        case PhysicalKey::rightAlt:
            if (isDown && ! rightAltLatch)
            {
                rightAltLatch = true;
                pressRecEdit();
            }
            else if (! isDown && rightAltLatch)
            {
                rightAltLatch = false;
                releaseRecEdit();
            }
            break;
        case PhysicalKey::leftShift:
            if (isDown && ! leftShiftLatch)
            {
                leftShiftLatch = true;
                if (auto* modes = machineView != nullptr ? machineView->getPerformanceModeManager() : nullptr)
                    modes->cycleFaderMode();
            }
            else if (! isDown)
            {
                leftShiftLatch = false;
            }
            break;
        case PhysicalKey::rightShift:
            if (isDown && ! rightShiftLatch)
            {
                rightShiftLatch = true;
                pressTapRepeat();
            }
            else if (! isDown && rightShiftLatch)
            {
                rightShiftLatch = false;
                releaseTapRepeat();
            }
            break;
        default: break;
    }
}

//==============================================================================
bool PluginEditor::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto character = key.getTextCharacter();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto standalone = processor.isStandaloneWrapper();
    const auto upper = static_cast<int> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (code)));

    const auto escape = code == juce::KeyPress::escapeKey;
    const auto panelEscape = std::exchange (panelEscapeNext, false) && escape && plain;
    // One Escape closes one thing, the innermost first; only with nothing open does it mute.
    if (escape && juce::PopupMenu::dismissAllActiveMenus())
        return true;
    if (storePanel.isVisible() && escape && plain)
    {
        closeStorePanel (true);
        return true;
    }
    if (escape && machineView != nullptr && machineView->passKeyToShowingOverlay (key))
        return true;
    if (isKeyboardCapturedElsewhere())
        return false;
    if (typedKeysHeld())
        return true;
    // The user is working in the panel whose field the last Escape left: this one closes it,
    // before Help or the intro over the face.
    if (panelEscape && closeSidePanel())
        return true;
    if (escape && plain && machineView != nullptr && machineView->getHelpModeViewModel()->isEnabled())
    {
        machineView->getHelpModeViewModel()->toggle();
        return true;
    }
    // The first-run intro tells the user Esc turns Help off: it goes for good, as Got it does.
    if (escape && introShowing)
    {
        retireIntro();
        return true;
    }
    // A text too long for the LCD stays until the next key; Escape only puts it away.
    if (dismissScrollingLcdMessage() && escape && plain)
        return true;
    if (standalone && machineView != nullptr && mods.isCtrlDown() && ! mods.isAltDown())
    {
        // Passed on to the window, which quits as its menu does.
        if (upper == 'Q' && ! mods.isShiftDown())
            return false;
        if (upper == 'S')
        {
            machineView->handleSaveShortcut (mods.isShiftDown());
            return true;
        }
        if (! mods.isShiftDown() && upper == 'N')
        {
            machineView->handleNewShortcut();
            return true;
        }
        if (! mods.isShiftDown() && upper == 'O')
        {
            if (const auto& open = machineView->getHostFlows().openProjectHook)
                open();
            return true;
        }
    }

    const auto covered = isEditorViewOrMixerOpen();

    if (auto* waveform = machineView != nullptr ? machineView->getWaveformEditor() : nullptr; waveform != nullptr && mods.isCtrlDown())
    {
        if (upper == 'Z' && ! mods.isShiftDown())
        {
            waveform->performUndo();
            return true;
        }
        if (upper == 'Z' || upper == 'Y')
        {
            waveform->performRedo();
            return true;
        }
    }

    // The Linux peer gives Ctrl+M and Ctrl+J the key code of their letter with a carriage
    // return or line feed as their character: those are shortcuts, never Enter.
    const auto letter = juce::CharacterFunctions::isLetter (static_cast<juce::juce_wchar> (code));
    if (code == '\r' || code == '\n' || (! letter && (character == '\r' || character == '\n')))
    {
        if (! covered && ! enterLatch && ! returnHeld)
        {
            enterLatch = true;
            pressNavButton (tulo::MasterControlComponent::enter);
        }
        return true;
    }

    // A key held with Ctrl or Alt is a shortcut, never the face key of its letter.
    const auto faceKeys = ! mods.isCtrlDown() && ! mods.isAltDown();
    // The press names its own key: a tap released before this runs still plays its pad.
    const auto pressedSlot = faceKeys ? padKeyForKeyCode (code) : -1;

    auto foundPadKey = false;
    for (int slot = 0; faceKeys && slot < numPadKeys; ++slot)
    {
        if (padLatch[static_cast<size_t> (slot)] || (slot != pressedSlot && ! isPhysicalKeyDown (padKey (slot))))
            continue;
        foundPadKey = true;
        if (returnHeld)
            continue; // Enter and a pad key together belong to the LCD, not the pads.
        padLatch[static_cast<size_t> (slot)] = true;
        playPadKey (slot);
    }
    if (foundPadKey)
        return true;

    if (auto* deck = machineView != nullptr ? machineView->getTurntable() : nullptr;
        deck != nullptr && deck->isVisible() && (code == juce::KeyPress::spaceKey || isDown (PhysicalKey::space)))
    {
        if (! std::exchange (turntableLatch, true))
            deck->toggleEngaged();
        return true;
    }

    // A view over the face is left as it was opened with Escape, as with its shortcut again;
    // a view that has focus and keys of its own takes them first.
    if (code == juce::KeyPress::escapeKey && plain && machineView != nullptr && machineView->isAnyEditorShowing())
    {
        machineView->showOnly (nullptr);
        return true;
    }
    if (performViewShortcut (key))
        return true;

    // The window's full-screen key works over the views too.
    if (code == juce::KeyPress::F11Key)
        return false;

    if (covered)
        return true;

    if (escape && machineView != nullptr)
    {
        // A side panel closes as the views do.
        if (closeSidePanel())
            return true;
        // A page on the LCD is open too: it is left as its own exit leaves it.
        auto* master = machineView->getMasterControl();
        if (master == nullptr)
            return false;
        if (master->leaveOpenPage())
            return true;
        // The face's MIDI assign mode is open as well: it ends as its menu item ends it.
        if (auto& assign = processor.getMidiAssign(); assign.isAssignMode())
        {
            assign.setAssignMode (false);
            return true;
        }
        master->toggleMute (processor.getPadManager().getSelectedPad());
        return true;
    }

    if (! faceKeys)
        return false;

    if (const auto index = heldOrTyped (code, menuKey, 4); index >= 0)
    {
        if (! std::exchange (menuLatch[static_cast<size_t> (index)], true))
            pressMenuSection (index);
        return true;
    }

    if (const auto index = heldOrTyped (code, programmingKey, 8); index >= 0)
    {
        if (! std::exchange (programmingLatch[static_cast<size_t> (index)], true))
            pressProgrammingButton (index);
        return true;
    }

    if (isDown (PhysicalKey::space))
    {
        if (! std::exchange (runStopLatch, true))
            pressRunStop();
        return true;
    }
    if (isDown (PhysicalKey::left))
    {
        if (! std::exchange (leftLatch, true))
            pressNavButton (tulo::MasterControlComponent::left);
        return true;
    }
    if (isDown (PhysicalKey::right))
    {
        if (! std::exchange (rightLatch, true))
            pressNavButton (tulo::MasterControlComponent::right);
        return true;
    }
    if (isDown (PhysicalKey::equals))
    {
        if (! std::exchange (tempoLatch, true))
            pressNavButton (tulo::MasterControlComponent::tempo);
        return true;
    }

    for (int digit = 0; digit < 10; ++digit)
        if (isPhysicalKeyDown (digitKey (digit)))
        {
            if (! std::exchange (digitLatch[static_cast<size_t> (digit)], true))
                pressNumpadDigit (digit);
            return true;
        }

    if (const auto action = keyActions.find (code); action != keyActions.end())
    {
        performKeyAction (action->second);
        return true;
    }

    for (int slot = 0; slot < numPadKeys; ++slot)
        if (padLatch[static_cast<size_t> (slot)] && isPhysicalKeyDown (padKey (slot)))
            return true;
    return false;
}

bool PluginEditor::performViewShortcut (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (machineView == nullptr || ! mods.isCtrlDown())
        return false;
    const auto standalone = processor.isStandaloneWrapper();
    const auto upper = static_cast<int> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode())));

    // A view over the face is left as it was opened, with its shortcut again.
    if (machineView->isAnyEditorShowing())
    {
        const auto shown = machineView->getViewSwitcher().showingView();
        const auto letterAgain = standalone && ! mods.isShiftDown() && ! mods.isAltDown() && shown.has_value()
                                 && viewIdForLetter (upper) == static_cast<int> (*shown);
        if ((upper == 'G' && shown == MachineView::ViewId::sequencer) || letterAgain)
        {
            machineView->showOnly (nullptr);
            return true;
        }
    }

    // The views' shortcuts reach their view from the face or from another view, as the View
    // menu's items do.
    if (upper == 'G')
    {
        machineView->openView (0, 4, nullptr);
        return true;
    }

    if (standalone)
    {
        if (upper == 'L')
        {
            machineView->toggleSampleLibrary();
            return true;
        }
        if (! mods.isShiftDown() && ! mods.isAltDown())
            if (const auto viewId = viewIdForLetter (upper); viewId >= 0)
            {
                machineView->openView (viewId, 4, nullptr);
                return true;
            }
    }
    return false;
}

void PluginEditor::takeKeyboardFromField()
{
    clickFocus.letGo();
    grabKeyboardFocus();
}

bool PluginEditor::closeSidePanel()
{
    if (machineView == nullptr)
        return false;
    if (machineView->getViewSwitcher().isLibraryPanelOpen())
    {
        machineView->closeLibraryBrowser();
        return true;
    }
    if (machineView->getViewSwitcher().isPluginPanelOpen())
    {
        machineView->closePluginBrowser();
        return true;
    }
    return false;
}

bool PluginEditor::keyStateChanged (bool isKeyDown)
{
    returnHeld = isDown (PhysicalKey::enter);
    if (isKeyDown)
        return false;

    // A latch whose key is up lets its control go, in the face's order.
    const auto letGo = [] (bool& latch, int key)
    { return latch && ! isPhysicalKeyDown (key) && std::exchange (latch, false); };

    for (int slot = 0; slot < numPadKeys; ++slot)
        if (letGo (padLatch[static_cast<size_t> (slot)], padKey (slot)))
            releasePadKey (slot);
    for (int index = 0; index < 4; ++index)
        if (letGo (menuLatch[static_cast<size_t> (index)], menuKey (index)))
            releaseMenuSection (index);
    for (int index = 0; index < 8; ++index)
        if (letGo (programmingLatch[static_cast<size_t> (index)], programmingKey (index)))
            releaseProgrammingButton (index);
    if (letGo (leftLatch, keyNumber (PhysicalKey::left)))
        releaseNavButton (tulo::MasterControlComponent::left);
    if (letGo (rightLatch, keyNumber (PhysicalKey::right)))
        releaseNavButton (tulo::MasterControlComponent::right);
    if (enterLatch && ! returnHeld)
    {
        enterLatch = false;
        releaseNavButton (tulo::MasterControlComponent::enter);
    }
    letGo (turntableLatch, keyNumber (PhysicalKey::space));
    if (letGo (runStopLatch, keyNumber (PhysicalKey::space)))
        releaseRunStop();
    if (letGo (tempoLatch, keyNumber (PhysicalKey::equals)))
        releaseNavButton (tulo::MasterControlComponent::tempo);
    for (int digit = 0; digit < 10; ++digit)
        if (letGo (digitLatch[static_cast<size_t> (digit)], digitKey (digit)))
            releaseNumpadDigit (digit);
    return false;
}

void PluginEditor::focusGained (juce::Component::FocusChangeType cause)
{
    clickFocus.focusMoved (cause);
    fieldKeys.focusMoved();
}

void PluginEditor::focusLost (juce::Component::FocusChangeType)
{
    releaseHeldDigits();
}

void PluginEditor::focusOfChildComponentChanged (juce::Component::FocusChangeType cause)
{
    clickFocus.focusMoved (cause);
    fieldKeys.focusMoved();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && ! isParentOf (focused))
        releaseHeldDigits();
}

//==============================================================================
bool PluginEditor::dismissScrollingLcdMessage()
{
    auto* master = machineView != nullptr ? machineView->getMasterControl() : nullptr;
    return master != nullptr && master->dismissScrollingMessage();
}

void PluginEditor::playPadKey (int slot)
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getPadGrid().pressSlotFromKey (slot, 1.0f);
}

void PluginEditor::releasePadKey (int slot)
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getPadGrid().releaseSlotFromKey (slot);
}

void PluginEditor::pressNavButton (int index)
{
    if (auto* master = machineView != nullptr ? machineView->getMasterControl() : nullptr)
        master->getNavButton (index).pressFromKey();
}

void PluginEditor::releaseNavButton (int index)
{
    if (auto* master = machineView != nullptr ? machineView->getMasterControl() : nullptr)
        master->getNavButton (index).releaseFromKey();
}

void PluginEditor::pressNumpadDigit (int digit)
{
    if (auto* master = machineView != nullptr ? machineView->getMasterControl() : nullptr)
        master->getNumpadButton (digit).pressFromKey();
}

void PluginEditor::releaseNumpadDigit (int digit)
{
    if (auto* master = machineView != nullptr ? machineView->getMasterControl() : nullptr)
    {
        master->getNumpadButton (digit).releaseFromKey();
        master->handleNumpadRelease (digit);
    }
}

void PluginEditor::pressRunStop()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getRunStopButton().pressFromKey();
}

void PluginEditor::releaseRunStop()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getRunStopButton().releaseFromKey();
}

void PluginEditor::pressSongSegment()
{
    pressKey (songSegmentButtonOf (machineView.get()));
}

void PluginEditor::releaseSongSegment()
{
    releaseKey (songSegmentButtonOf (machineView.get()));
}

void PluginEditor::pressBank()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getBankSelector().getBankButton().pressFromKey();
}

void PluginEditor::releaseBank()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getBankSelector().getBankButton().releaseFromKey();
}

void PluginEditor::pressRecEdit()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getRecEditButton().pressFromKey();
}

void PluginEditor::releaseRecEdit()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getRecEditButton().releaseFromKey();
}

void PluginEditor::pressTapRepeat()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getTapRepeatButton().pressFromKey();
}

void PluginEditor::releaseTapRepeat()
{
    if (auto* face = faceOf (machineView.get()))
        face->getBottom().getTapRepeatButton().releaseFromKey();
}

void PluginEditor::pressMenuSection (int index)
{
    if (auto* face = faceOf (machineView.get()))
        face->getTop().getMainMenus().getSectionButton (index).pressFromKey();
}

void PluginEditor::releaseMenuSection (int index)
{
    if (auto* face = faceOf (machineView.get()))
        face->getTop().getMainMenus().getSectionButton (index).releaseFromKey();
}

void PluginEditor::pressProgrammingButton (int index)
{
    if (auto* face = faceOf (machineView.get()))
        face->getTop().getProgramming().getButton (index).pressFromKey();
}

void PluginEditor::releaseProgrammingButton (int index)
{
    if (auto* face = faceOf (machineView.get()))
        face->getTop().getProgramming().getButton (index).releaseFromKey();
}

void PluginEditor::releaseHeldDigits()
{
    auto* master = machineView != nullptr ? machineView->getMasterControl() : nullptr;
    for (int digit = 0; digit < 10; ++digit)
    {
        digitLatch[static_cast<size_t> (digit)] = false;
        if (master != nullptr)
        {
            master->getNumpadButton (digit).releaseFromKey();
            master->handleNumpadRelease (digit);
        }
    }
}

void PluginEditor::performKeyAction (int action)
{
    if (action == pressLeft && ! std::exchange (leftLatch, true))
        pressNavButton (tulo::MasterControlComponent::left);
    else if (action == pressRight && ! std::exchange (rightLatch, true))
        pressNavButton (tulo::MasterControlComponent::right);
    else if (action == faderUp || action == faderDown)
        nudgeSelectedPadFader (action == faderUp ? 1 : -1);
    else if (action == pressEnter && ! std::exchange (enterLatch, true))
        pressNavButton (tulo::MasterControlComponent::enter);
    else if (action >= firstDigit && action < firstDigit + 10 && ! std::exchange (digitLatch[static_cast<size_t> (action - firstDigit)], true))
        pressNumpadDigit (action - firstDigit);
    else if (action == pressSpace && ! std::exchange (runStopLatch, true))
        pressRunStop();
}

void PluginEditor::nudgeSelectedPadFader (int delta)
{
    auto* modes = machineView != nullptr ? machineView->getPerformanceModeManager() : nullptr;
    auto* performance = machineView != nullptr ? machineView->getPerformance() : nullptr;
    if (modes == nullptr || performance == nullptr || modes->getMode() < 1 || modes->getMode() > 3)
        return;

    const auto& pads = processor.getPadManager();
    const auto pad = pads.getSelectedPad();
    if (pad < 0 || pad / 8 != pads.getActiveBank())
        return;

    performance->nudgeFader (pad % 8, delta);
}

void PluginEditor::assignShortcutHints()
{
    tulo::ShortcutHintBadge::setHintsShown (static_cast<bool> (processor.getSettingsStore().get (tulo::ids::showShortcutHints)));

    auto* face = faceOf (machineView.get());
    if (face == nullptr)
        return;
    const auto give = [] (tulo::ButtonComponent& button, PhysicalKey key)
    {
        button.hint.keyCode = keyNumber (key);
        button.hint.enabled = true;
    };

    auto& top = face->getTop();
    for (int index = 0; index < 4; ++index)
        give (top.getMainMenus().getSectionButton (index), static_cast<PhysicalKey> (menuKey (index)));
    for (int index = 0; index < 8; ++index)
        give (top.getProgramming().getButton (index), static_cast<PhysicalKey> (programmingKey (index)));
    give (top.getProgramming().getSongSegmentButton(), PhysicalKey::capsLock);

    auto& master = top.getMasterControl();
    give (master.getNavButton (tulo::MasterControlComponent::tempo), PhysicalKey::equals);
    give (master.getNavButton (tulo::MasterControlComponent::left), PhysicalKey::left);
    give (master.getNavButton (tulo::MasterControlComponent::right), PhysicalKey::right);
    give (master.getNavButton (tulo::MasterControlComponent::enter), PhysicalKey::enter);
    for (int digit = 0; digit < 10; ++digit)
        give (master.getNumpadButton (digit), static_cast<PhysicalKey> (digitKey (digit)));
    give (top.getPerformance().getModeCycleButton(), PhysicalKey::leftShift);

    auto& bottom = face->getBottom();
    give (bottom.getRunStopButton(), PhysicalKey::space);
    give (bottom.getRecEditButton(), PhysicalKey::rightAlt);
    give (bottom.getTapRepeatButton(), PhysicalKey::rightShift);
    give (bottom.getBankSelector().getBankButton(), PhysicalKey::leftAlt);
}
