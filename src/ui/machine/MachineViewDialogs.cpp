#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadLookup.h"
#include "midi/MidiOutputPort.h"
#include "processor/PluginProcessor.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/waveform/SampleNames.h"

#include <algorithm>

//==============================================================================
// The dialogs over the view: made once, each closing hook set once.

void MachineView::makeDialogs()
{
    renamePadDialog = std::make_unique<tulo::RenamePadDialog>();
    padMidiDialog = std::make_unique<tulo::PadMidiDialog>();
    confirmDialog = std::make_unique<tulo::ConfirmDialog>();
    copySwapPadDialog = std::make_unique<tulo::CopySwapPadDialog>();
    for (auto* dialog : dialogComponents())
        addChildComponent (*dialog);

    renamePadDialog->onClosed = [this]
    { nameDialogClosed(); };
    padMidiDialog->onClosed = [this]
    { padMidiDialog->setVisible (false); };
    copySwapPadDialog->onClosed = [this]
    { copySwapPadDialog->setVisible (false); };
}

std::array<juce::Component*, 4> MachineView::dialogComponents() const
{
    return { renamePadDialog.get(), padMidiDialog.get(), confirmDialog.get(), copySwapPadDialog.get() };
}

bool MachineView::isOverlayShowing() const
{
    const auto dialogs = dialogComponents();
    return std::any_of (dialogs.begin(), dialogs.end(), [] (const juce::Component* dialog)
                        { return dialog != nullptr && dialog->isVisible(); });
}

void MachineView::showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit, std::function<void()> afterClose)
{
    if (renamePadDialog == nullptr)
        return;
    renamePadDialog->onCommit = std::move (commit);
    nameDialogClosedAction = std::move (afterClose);
    if (auto* panel = getMasterControl())
        panel->setNameDialogKeyHandler ([dialog = juce::Component::SafePointer<tulo::RenamePadDialog> (renamePadDialog.get())] (int key)
                                        {
                                            if (dialog == nullptr)
                                                return;
                                            if (key == tulo::MasterControlComponent::enter)
                                                dialog->commit();
                                            else if (key == tulo::MasterControlComponent::tempo)
                                                dialog->dismiss(); });
    fitDialogToView (renamePadDialog.get());
    renamePadDialog->show (title, text);
}

void MachineView::nameDialogClosed()
{
    renamePadDialog->setVisible (false);
    // The face's navigation keys go back to the face.
    if (auto* panel = getMasterControl())
        panel->setNameDialogKeyHandler ({});
    if (auto action = std::exchange (nameDialogClosedAction, {}))
        action();
}

//==============================================================================
// Renaming, copying and swapping pads.

void MachineView::renamePadFlow (int pad)
{
    auto& pads = processor.getPadManager();
    const auto* parameters = tulo::validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (renamePadDialog == nullptr || parameters == nullptr)
        return;

    auto startingText = parameters->getPadName();
    if (startingText.isEmpty())
    {
        // A bank in Multi-Pitch or Multi-Level plays its source pad's sample on every pad.
        const auto* named = parameters;
        if (const auto* multi = pads.getBankMultiMode (pad / tulo::padsPerBank))
        {
            const auto mode = static_cast<tulo::MultiModeKind> (multi->getActiveMode());
            if (mode == tulo::MultiModeKind::multiPitch || mode == tulo::MultiModeKind::multiLevel)
                if (const auto* source = pads.getPadParametersByIndex ((pad / tulo::padsPerBank) * tulo::padsPerBank + multi->getSourcePad()))
                    named = source;
        }
        startingText = tulo::samplenames::padDisplayName (*named);
    }

    showNameDialog ("Rename Pad " + tulo::padLabel (pad), startingText,
                    [view = juce::Component::SafePointer<MachineView> (this), pad, startingText] (juce::String name)
                    {
                        if (view != nullptr)
                            view->commitPadRename (pad, startingText, name);
                    });
}

void MachineView::commitPadRename (int pad, const juce::String& startingText, const juce::String& name)
{
    if (name == startingText)
        return;
    if (auto command = tulo::StripNameCommand::create (tulo::StripNameCommand::pad, pad, &processor.getMixesModel(), &processor.getPadManager(),
                                                       &processor.getPadGroupModel(), name))
        processor.getEditHistory().perform (command.release(), pad, tulo::StripNameCommand::labelFor (tulo::StripNameCommand::pad));
    if (auto* panel = getMasterControl())
        panel->refreshLcdPage();
    repaint();
}

void MachineView::offerPadCopySwap (int fromPad, int toPad)
{
    if (copySwapPadDialog == nullptr || ! tulo::validPad (fromPad) || ! tulo::validPad (toPad) || fromPad == toPad)
        return;
    const auto view = juce::Component::SafePointer<MachineView> (this);
    copySwapPadDialog->onCopy = [view, fromPad, toPad]
    {
        if (view != nullptr)
            view->copyPad (fromPad, toPad);
    };
    copySwapPadDialog->onSwap = [view, fromPad, toPad]
    {
        if (view != nullptr)
            view->swapPads (fromPad, toPad);
    };
    fitDialogToView (copySwapPadDialog.get());
    copySwapPadDialog->show (tulo::padLabel (fromPad), tulo::padLabel (toPad));
}

//==============================================================================
// The pad's MIDI values.

void MachineView::openPadMidiDialog (int pad)
{
    if (padMidiDialog == nullptr || ! tulo::validPad (pad))
        return;
    const auto before = readPadMidiValues (pad);
    padMidiDialog->onSave = [view = juce::Component::SafePointer<MachineView> (this), pad, before] (tulo::PadMidiDialog::Values values)
    {
        if (view != nullptr)
            view->applyPadMidiValues (pad, before, values);
    };
    fitDialogToView (padMidiDialog.get());
    const auto absolute = processor.getMidiOutputPort().getPadNoteMapping() == tulo::PadNoteMapping::absolute;
    padMidiDialog->showForPad (pad, &processor.getPadManager(), absolute, before.note, before.channel, before.velocity);
}
