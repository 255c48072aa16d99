#pragma once

#include "project/format/LoadResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class PluginProcessor;

namespace tulo
{
class ConfirmDialog;
class CopySwapPadDialog;
class LoadSoundSourceDialog;
class MasterControlComponent;
class PadMidiDialog;
class ProjectLoadDialog;
class RenamePadDialog;
struct PadMidiValues;

namespace project
{
    class ProjectDocument;
} // namespace project

/** The dialogs the machine view lays over itself: the name dialog (pad rename and the save
    name), the pad MIDI dialog, the confirm dialog, the copy-or-swap question, the project load
    dialog with its progress and report, and the load-sound chooser. Each is made hidden once
    with its closing hooks, and shown by its verb here. Message thread. */
class MachineDialogs final
{
public:
    /** What the dialogs ask of the machine view around them. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** Covers the machine view with the dialog. */
        virtual void fitDialogToView (juce::Component& dialog) = 0;
        virtual project::ProjectDocument* document() = 0;
        virtual MasterControlComponent* getMasterControl() = 0;
        /** The load-sound chooser's library: the sample library browser. */
        virtual void openSampleLibrary() = 0;
        /** The load report went: the machine view takes the keyboard while it shows. */
        virtual void takeFocusIfShowing() = 0;
        virtual void copyPad (int fromPad, int toPad) = 0;
        virtual void swapPads (int fromPad, int toPad) = 0;
        virtual void applyPadMidiValues (int pad, const PadMidiValues& before, const PadMidiValues& values) = 0;
        /** A pad's name changed: the view paints it again. */
        virtual void padRenamed() = 0;
    };

    MachineDialogs (PluginProcessor& processor, Host& host);
    ~MachineDialogs();

    /** The dialogs the view lays out over itself and counts as its overlays. */
    std::array<juce::Component*, 6> components() const;
    /** One of the dialogs is visible. */
    bool isAnyShowing() const;
    /** A dialog that holds a controller's connect prompt back is visible: any but the generic
        confirm box. */
    bool holdsConnectPrompts() const;

    RenamePadDialog& getRenamePadDialog() noexcept { return *renamePadDialog; }
    PadMidiDialog& getPadMidiDialog() noexcept { return *padMidiDialog; }
    /** Laid out and counted with the others, but never shown by the view. */
    ConfirmDialog& getConfirmDialog() noexcept { return *confirmDialog; }
    CopySwapPadDialog& getCopySwapPadDialog() noexcept { return *copySwapPadDialog; }
    ProjectLoadDialog& getProjectLoadDialog() noexcept { return *projectLoadDialog; }
    LoadSoundSourceDialog& getLoadSoundSourceDialog() noexcept { return *loadSoundDialog; }

    /** The name dialog with its title, text and commit; the face's Enter and Tempo keys commit
        and dismiss it while it is open; `afterClose` runs once when it closes. */
    void showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit, std::function<void()> afterClose = {});
    /** The rename dialog for the pad, starting from its name or its sample's. */
    void renamePadFlow (int pad);
    /** The dialog's commit: nothing for the text it opened with, else one "Rename Pad" step;
        the LCD follows either way. */
    void commitPadRename (int pad, const juce::String& startingText, const juce::String& name);
    /** Asks whether a pad dropped on another is copied or swapped there. */
    void offerPadCopySwap (int fromPad, int toPad);
    /** The pad MIDI dialog for pad 0..31, its derived notes numbered as the output numbers them. */
    void openPadMidiDialog (int pad);
    /** The pad's note, channel and fixed velocity as the dialog opens with them. */
    PadMidiValues readPadMidiValues (int pad) const;
    /** The library opens the sample library browser, files the sample file chooser, photos
        nothing. */
    void openLoadSoundSourceDialog (int pad);

    /** The load dialog's progress form; a progress that shows is not restarted. */
    void showLoadDialogProgress (int kind, const juce::String& name);
    /** The report of a finished load or import; skipped while a progress shows when asked. */
    void showLoadDialogReport (const project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress);
    /** An import's second step, while the dialog shows that import's progress. */
    void advanceLoadDialogImport (int kind);
    /** Runs the action once the load report is dismissed, at once when none shows; actions
        given while it shows run in their order. */
    void setOnLoadReportDismissedOnce (std::function<void()> action);

private:
    void nameDialogClosed();
    void runLoadReportDismissedHook();

    PluginProcessor& processor;
    Host& host;
    std::unique_ptr<RenamePadDialog> renamePadDialog;
    std::unique_ptr<PadMidiDialog> padMidiDialog;
    std::unique_ptr<ConfirmDialog> confirmDialog;
    std::unique_ptr<CopySwapPadDialog> copySwapPadDialog;
    std::unique_ptr<ProjectLoadDialog> projectLoadDialog;
    std::unique_ptr<LoadSoundSourceDialog> loadSoundDialog;
    /** Run once when the load report is dismissed. */
    std::function<void()> loadReportDismissedAction;
    /** Run once, then dropped, when the name dialog closes. */
    std::function<void()> nameDialogClosedAction;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineDialogs)
    JUCE_DECLARE_NON_COPYABLE (MachineDialogs)
};
} // namespace tulo
