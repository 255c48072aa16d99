#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadDerivedRenderer.h"
#include "edit/PadLookup.h"
#include "edit/UndoableSampleLoader.h"
#include "engine/interfaces/ISampleLoader.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameterRules.h"
#include "state/SequencerModel.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    /** The settings icon is drawn light on the dark panel: its colours inverted, alpha kept. */
    juce::Image invertedColours (const juce::Image& source)
    {
        if (! source.isValid())
            return {};
        auto image = source.convertedToFormat (juce::Image::ARGB);
        image.duplicateIfShared();
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (1.0f - colour.getFloatRed(), 1.0f - colour.getFloatGreen(), 1.0f - colour.getFloatBlue(), colour.getFloatAlpha()));
            }
        return image;
    }
} // namespace

MasterControlComponent::MasterControlComponent (EditHistory& editHistory, SequencerModel& sequencerModel)
    : history (editHistory), sequencer (sequencerModel)
{
    setComponentID ("masterControl");
    addAndMakeVisible (sectionTitle);

    const auto setUpImageButton = [this] (juce::ImageButton& button, const char* id, const char* text, const juce::Image& image,
                                          std::function<void()>& callback)
    {
        button.setComponentID (id);
        button.setTitle (text);
        button.setTooltip (text);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setWantsKeyboardFocus (false);
        button.setImages (false, true, true, image, 1.0f, {}, image, 0.8f, {}, image, 0.6f, {});
        button.onClick = [&callback]
        {
            if (callback)
                callback();
        };
        addChildComponent (button);
    };
    setUpImageButton (settingsButton, "masterControlSettingsButton", "Settings", invertedColours (MachineAssets::settings()), onSettings);
    setUpImageButton (undoButton, "masterControlUndoButton", "Undo", MachineAssets::waveIcon (MachineAssets::WaveIcon::undo), onUndo);
    setUpImageButton (redoButton, "masterControlRedoButton", "Redo", MachineAssets::waveIcon (MachineAssets::WaveIcon::redo), onRedo);
    setUndoRedoEnabled (false, false);

    addAndMakeVisible (lcd);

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

    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = numpadButtons[static_cast<size_t> (digit)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setComponentID ("button-numpad-" + juce::String (digit));
        button->onPress = [this, digit]
        { handleNumpadDigit (digit); };
        button->onRelease = [this, digit]
        { handleNumpadRelease (digit); };
        addAndMakeVisible (*button);
    }

    const char* const knobIds[] = { "knob-mix-volume", "knob-metronome-volume" };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i] = std::make_unique<KnobComponent>();
        knobs[i]->setComponentID (knobIds[i]);
        addAndMakeVisible (*knobs[i]);
    }
    auto& mixKnob = *knobs[0];
    mixKnob.onValueChange = [this, &mixKnob]
    {
        if (setMasterFader)
            setMasterFader (gainFromFaderPosition (static_cast<float> (std::trunc (mixKnob.getValue()))));
        if (pages.mixKnobDragging)
            refreshLcdPage();
    };
    mixKnob.onDragStart = [this]
    {
        pages.mixKnobDragging = true;
        refreshLcdPage();
    };
    mixKnob.onDragEnd = [this]
    {
        pages.mixKnobDragging = false;
        refreshLcdPage();
    };
    auto& metronomeKnob = *knobs[1];
    metronomeKnob.onValueChange = [this, &metronomeKnob]
    {
        const auto level = juce::jlimit (0.0f, 1.0f, static_cast<float> (std::trunc (metronomeKnob.getValue())) / 127.0f);
        sequencer.setMetronomeGain (level);
        if (setMetronomeGain)
            setMetronomeGain (level);
    };

    showHomeScreen();
}

MasterControlComponent::~MasterControlComponent()
{
    setMenuNavigationManager (nullptr);
    setScreenModeManager (nullptr);
    setPerformanceModeManager (nullptr);
    setPadManager (nullptr);
    transientTimer.reset();
}

void MasterControlComponent::setPerformanceModeManager (PerformanceModeManager* manager)
{
    if (performanceModes != nullptr)
        performanceModes->removeListener (static_cast<PerformanceModeManager::Listener*> (this));
    performanceModes = manager;
    if (performanceModes != nullptr)
        performanceModes->addListener (static_cast<PerformanceModeManager::Listener*> (this));
    watchHistoryForPerformanceModes (performanceModes != nullptr);
}

void MasterControlComponent::setPadManager (IPadManager* manager)
{
    if (padManager != nullptr)
        padManager->removeListener (this);
    padManager = manager;
    padAnalysis.setPadManager (manager);
    if (padManager != nullptr)
        padManager->addListener (this);
}

//==============================================================================
bool MasterControlComponent::padHasSound (int pad) const
{
    return padManager != nullptr && effectiveSampleIdForPad (*padManager, pad).isNotEmpty();
}

bool MasterControlComponent::padHostsInstrument (int pad) const
{
    return padManager != nullptr && padHasInstrument (*padManager, pad);
}

bool MasterControlComponent::isPadBusy (int pad) const
{
    const auto* loader = dynamic_cast<const UndoableSampleLoader*> (sampleLoader);
    return loader != nullptr && loader->isPadBusy (pad);
}

void MasterControlComponent::loadSound (int pad)
{
    if (! validPad (pad) || padHostsInstrument (pad))
        return;
    if (padManager != nullptr && padManager->getSelectedPad() != pad)
        padManager->selectPad (pad);
    launchSampleFromFilePicker (pad);
}

void MasterControlComponent::launchSampleFromFilePicker (int pad)
{
    // The chooser is the machine view's, so a test can script it; its file comes back to
    // dispatchSampleFromFileLoad.
    if (validPad (pad) && sampleLoader != nullptr && chooseSampleFile)
        chooseSampleFile (pad);
}

void MasterControlComponent::dispatchSampleFromFileLoad (const juce::File& file, int pad)
{
    if (sampleLoader == nullptr || ! validPad (pad))
        return;
    sampleLoader->assignSampleToPadAsync (pad, juce::URL (file), [safe = juce::Component::SafePointer<MasterControlComponent> (this), pad] (LoadResult result)
                                          {
                                              if (safe == nullptr)
                                                  return;
                                              // A success can carry a word about the file (cut short, samples silenced).
                                              const auto loaded = "Loaded to pad " + padLabel (pad) + (result.message.isNotEmpty() ? ". " + result.message : juce::String());
                                              safe->showLcdMessage (result.ok ? loaded : "Load failed: " + result.message); });
}

void MasterControlComponent::openPadPrompt (bool& pending, int& padSlot, int pad)
{
    transientTimer.reset();
    padSlot = pad;
    pending = true;
    if (onFlashPad)
        onFlashPad (pad);
    drawPadPromptPage();
}

void MasterControlComponent::drawPadPromptPage()
{
    juce::StringArray lines;
    if (prompts.truncateCommitPending)
        lines = { "Make Truncation", "Permanent?", "(yes / no)", "Cannot be undone" };
    else if (prompts.deletePadPending)
        lines = { "Delete Pad " + padLabel (prompts.deletePadIndex) + "?", "Are you sure? (y/n)", juce::String(), "<  20  >" };
    else if (prompts.normalizePending)
        lines = { "Normalize Sound", juce::String(), juce::String(), "Confirm? (yes/no)" };
    else if (prompts.resamplePending)
        lines = { "Resample Pad " + padLabel (prompts.resamplePad), juce::String(), juce::String(), "Confirm? (yes/no)" };
    else
        return;
    writePage (lines, 1);
}

bool MasterControlComponent::answerPadPrompt (bool yes)
{
    if (! isPadPromptPending())
        return false;
    const auto was = prompts;
    cancelPendingPrompts();
    // The prompts in the order the keys reach them: the first one open is the one answered.
    if (yes && was.truncateCommitPending)
    {
        makeTruncationPermanent();
        return true;
    }
    if (yes && was.deletePadPending)
    {
        if (sampleLoader != nullptr)
            sampleLoader->deletePadSample (was.deletePadIndex);
        if (was.deletePadFromMenu && menuNavigation != nullptr && isMenuOpen())
        {
            menuNavigation->closeMenu();
            return true;
        }
    }
    else if (yes && was.normalizePending && padDerivedRenderer != nullptr)
    {
        static const char* const outcomes[] = { "Normalized Pad ", "Silent Pad ", "Already Full Pad ", "Normalize Failed " };
        const auto code = juce::jlimit (0, 3, padDerivedRenderer->normalizePad (was.normalizePad));
        showLcdMessage (outcomes[code] + padLabel (was.normalizePad));
        return true;
    }
    else if (yes && was.resamplePending && requestResample)
    {
        requestResample (was.resamplePad);
    }
    refreshLcdPage();
    return true;
}

bool MasterControlComponent::deleteSound (int pad)
{
    if (! validPad (pad) || ! padHasSound (pad) || isPadBusy (pad) || prompts.deletePadPending)
        return false;
    openPadPrompt (prompts.deletePadPending, prompts.deletePadIndex, pad);
    prompts.deletePadFromMenu = false;
    return true;
}

void MasterControlComponent::normalizeSound (int pad)
{
    if (! validPad (pad) || ! padHasSound (pad) || isPadBusy (pad) || prompts.normalizePending)
        return;
    openPadPrompt (prompts.normalizePending, prompts.normalizePad, pad);
}

void MasterControlComponent::reverseSound (int pad)
{
    if (! validPad (pad) || padHostsInstrument (pad) || padDerivedRenderer == nullptr)
        return;
    const auto code = padDerivedRenderer->reversePad (pad);
    if (code == 0)
        showLcdMessage ("Reversed Pad " + padLabel (pad));
    else if (code == 1)
        showLcdMessage ("Pad " + padLabel (pad) + " Restored");
}

void MasterControlComponent::resamplePad (int pad)
{
    if (! validPad (pad) || ! padHasSound (pad) || isPadBusy (pad) || prompts.resamplePending)
        return;
    openPadPrompt (prompts.resamplePending, prompts.resamplePad, pad);
}

void MasterControlComponent::editWaveform (int pad)
{
    if (validPad (pad) && ! padHostsInstrument (pad) && editPadWaveform)
        editPadWaveform (pad);
}

void MasterControlComponent::toggleMute (int pad)
{
    if (! validPad (pad))
        return;
    const auto muted = ! sequencer.isPadMuted (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::mute, &sequencer, pad, muted))
    {
        command->onChanged = recountMuteSolo;
        history.perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::mute, muted));
    }
}

void MasterControlComponent::toggleSolo (int pad)
{
    if (! validPad (pad))
        return;
    const auto soloed = ! sequencer.isPadSoloed (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::solo, &sequencer, pad, soloed))
    {
        command->onChanged = recountMuteSolo;
        history.perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::solo, soloed));
    }
}

bool MasterControlComponent::isPadMuted (int pad) { return validPad (pad) && sequencer.isPadMuted (pad); }
bool MasterControlComponent::isPadSoloed (int pad) { return validPad (pad) && sequencer.isPadSoloed (pad); }

void MasterControlComponent::renamePad (int pad)
{
    if (validPad (pad) && openPadRename)
        openPadRename (pad);
}

void MasterControlComponent::assignMidi (int pad)
{
    if (validPad (pad) && assignPadMidi)
        assignPadMidi (pad);
}

void MasterControlComponent::editMidiNote (int pad)
{
    if (validPad (pad) && editPadMidi)
        editPadMidi (pad);
}

void MasterControlComponent::loadInstrument (int pad)
{
    if (validPad (pad) && openPadEffectPicker)
        openPadEffectPicker (pad);
}

void MasterControlComponent::openInstrument (int pad)
{
    if (validPad (pad) && openPadInstrumentEditor)
        openPadInstrumentEditor (pad);
}

void MasterControlComponent::clearInstrument (int pad)
{
    if (validPad (pad) && clearPadInstrument)
        clearPadInstrument (pad);
}

bool MasterControlComponent::isInstrumentReady (int pad)
{
    return validPad (pad) && isPadInstrumentReady && isPadInstrumentReady (pad);
}

juce::String MasterControlComponent::instrumentStatusText (int pad)
{
    return validPad (pad) && padInstrumentStatus ? padInstrumentStatus (pad) : juce::String();
}

//==============================================================================
bool MasterControlComponent::expectedService (const char* name) const
{
    const juce::String service (name);
    if (service == "saveToDisk")
        return ! standalone;
    if (service == "importFromDisk")
        return standalone;
    return true;
}

void MasterControlComponent::forEachService (const ServiceVisitor& visit) const
{
    TULO_MASTER_CONTROL_SERVICES (TULO_VISIT_SERVICE)
    sampling.forEachService ([&visit] (ServiceMember member)
                             {
                                 member.group = "sampling";
                                 visit (member); });
}

void MasterControlComponent::setUndoRedoEnabled (bool canUndo, bool canRedo)
{
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);
}

void MasterControlComponent::showLiveEraseHelp()
{
    liveEraseHelpShown = true;
    writePage ({ "[Live Erase]", "Hold a pad while", "recording to erase", "individual notes" }, 1);
}
} // namespace tulo
