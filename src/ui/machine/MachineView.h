#pragma once

#include "project/format/LoadResult.h"
#include "sampleproc/help/HelpTopicEntry.h"
#include "ui/face/ToastComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/machine/MachineHeader.h"
#include "ui/machine/MachineLcd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PluginProcessor;

namespace tulo
{
struct CompiledPlayback;
} // namespace tulo

namespace tulo::project
{
class ProjectDocument;
struct ExportOutcome;
} // namespace tulo::project

/** The machine screen: the header with its menu button above the scaled machine, the hooks
    through which the window around it serves the header and the views, and the project verbs
    that the menus, keys and face controls share. The face and the views arrive later; until
    then the machine area stays empty and no view opens. Message thread. */
class MachineView final : public juce::Component, public tulo::help::HelpModeHost
{
public:
    /** The machine's own size, which the machine area keeps in proportion. */
    static constexpr int machineWidth = 894;
    static constexpr int machineHeight = 643;

    explicit MachineView (PluginProcessor& processor);
    ~MachineView() override;

    //==============================================================================
    // What the window around the machine installs (unset hooks are not called).

    /** The store: handed an origin code and the component it was opened from, or none. */
    std::function<void (int origin, juce::Component* anchor)> storeHook;
    std::function<void()> userManualHook;
    std::function<void()> newsHook;
    /** The standalone window's open command for Ctrl+O. */
    std::function<void()> openProjectHook;

    // The standalone window's own flows, which replace the machine's when set.
    std::function<void (bool saveAs)> hostSaveOverride;
    std::function<void()> hostNewProjectOverride;
    std::function<void()> hostOpenProjectOverride;
    std::function<void()> hostImportDiskOverride;

    /** Asks a yes-or-no question; the framework's alert box unless a test answers itself. */
    using ConfirmPrompt = std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool yes)> answer)>;
    void setConfirmPrompt (ConfirmPrompt prompt) { confirmPrompt = std::move (prompt); }

    /** What the header's menu button calls with itself. */
    void setHeaderMenuHandler (std::function<void (juce::Component&)> handler);
    /** Gives the settings view its news entry, which calls the news hook. */
    void setNewsAvailable (bool available) noexcept { newsAvailable = available; }
    bool isNewsAvailable() const noexcept { return newsAvailable; }

    //==============================================================================
    // Parts reached from outside; absent ones are null.

    /** Where the scaled machine is drawn, in this view's coordinates. */
    juce::Rectangle<float> getMachineArea() const noexcept { return machineArea; }
    MachineHeader& getHeader() noexcept { return header; }
    juce::Component* getFooter() noexcept { return nullptr; }
    tulo::ToastComponent& getToast() noexcept { return toast; }
    /** The help mode of the machine and its views; never null. */
    tulo::help::HelpModeViewModel* getHelpModeViewModel() override { return &helpMode; }
    /** What the face is doing, for the help bubbles: the home screen until the face exists. */
    tulo::help::HelpContext makeStatusSnapshot() const { return {}; }
    /** The processor's undo steps, for the menus. */
    const juce::UndoManager& getUndoManager() const noexcept;

    /** A view or desk that covers the face registers here; the face counts as covered while
        one of them is visible. */
    void addFaceCoveringView (juce::Component& view);
    void removeFaceCoveringView (juce::Component& view);
    bool isEditorViewOrMixerOpen() const;

    /** One of the machine's dialogs is up (none exist yet). */
    bool isOverlayShowing() const noexcept { return false; }
    /** The first showing one of the header and its buttons, for the help intro. */
    juce::Component* findShowingAnchor();

    /** Opens the editor view `viewId` (0 drum grid ... 9 waveform editor); false while the
        view does not exist. */
    bool openView (int viewId, int origin, juce::Component* anchor);
    void toggleSampleLibrary() {}
    void showSettings() {}

    void performUndo();
    void performRedo();

    //==============================================================================
    // Project verbs.

    void handleSaveShortcut (bool saveAs);
    void handleNewShortcut();
    /** 0 plain new project, 1 SP-1200 Original, 2 SP-1200 Reissue. */
    void beginFreshProjectWithPrompt (int variant);
    bool isFreshProjectPromptRunning() const noexcept { return freshProjectPromptRunning; }
    void applySp1200Mode (int variant);
    void guardExplicitSave (std::optional<juce::File> target, std::function<void()> proceed, std::function<void()> cancel = {}, std::function<void()> saveCopy = {});
    void requestSaveProjectToDisk();
    void requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns);
    void openProjectFile (const juce::File& file);
    void openIncomingFile (const juce::File& file);
    void importLegacyProject (const juce::File& file);
    void runImport (const juce::File& file);
    void setOnLoadReportDismissedOnce (std::function<void()> action);
    void exportMixdownVerb();
    void exportStemsVerb();
    void exportPadVerb();
    void exportSp12Verb();
    void exportHfeVerb();

    //==============================================================================
    // Export, clear, SP-1200, history and memory services of the master control panel
    // (MachineViewExports.cpp, MachineViewServices.cpp).

    /** Asks for a file to save to; the framework's native dialog unless a test answers itself.
        An empty file means the user cancelled. */
    using SaveChooser = std::function<void (const juce::String& title, const juce::File& initial, const juce::String& pattern, std::function<void (const juce::File& chosen)> done)>;
    void setSaveChooser (SaveChooser chooserToUse) { saveChooser = std::move (chooserToUse); }
    /** The LCD the verbs report on; null (the default) shows nothing. */
    void setLcd (tulo::IMachineLcd* lcdToUse) noexcept { lcd = lcdToUse; }
    /** Where the memory readout goes (the header's `setRemReadout` fits); unset shows nothing. */
    using RemReadoutSink = std::function<void (const juce::String& text, juce::Colour colour, bool visible, float fraction)>;
    void setRemReadoutSink (RemReadoutSink sink) { remReadoutSink = std::move (sink); }

    /** Reports an export that ended, whoever started it. */
    void exportFinished (const tulo::project::ExportOutcome& outcome);

    void clearBank (int bank);
    void clearAllBanks();
    void clearSegmentsAndSongs();

    /** Disk item 3 the pad's name or slot, 13 and 14 the SP-1200 losses, else the segment or song. */
    juce::String exportSubject (int item);
    /** 0 armed, the running second while capturing, -2 finishing, -1 idle. */
    juce::int64 recordBeatPosition();
    void clearHistory();
    void cancelExport();

    void requestSp1200Mode (int mode);
    bool sp1200KitFitsOriginal();
    void updateRemReadout();
    /** Seconds the sampling target may still take; -1 while SP-1200 mode is off. */
    double padAllowanceSeconds();
    void showMemoryFull();
    /** What the LCD shows once SP-1200 mode came on and the project's values were snapped. */
    static juce::StringArray sp1200ModeAppliedLines (int padsDecayReset);
    void setSamplingTargetPad (int pad) noexcept { samplingTargetPad = pad; }
    /** The sampling length for `seconds` asked (0 or less: free), held to the room left and to
        0..60 s. */
    double samplingLengthFor (double seconds);
    /** Samples at `rate` a resampled pad may keep; -1 for no limit. */
    int resampleAllowanceSamples (int pad, double rate) const;

    /** The internal transport's time signature; a part of 0 or less counts as 4. */
    void setTimeSignature (int numerator, int denominator);
    /** Seconds into and of the compiled song at `tick`; false (outputs untouched) without one. */
    bool songTime (juce::int64 tick, double& elapsed, double& total) const;
    static bool songTimeOf (const tulo::CompiledPlayback* song, juce::int64 tick, double& elapsed, double& total);
    int getSamplingTargetPad() const noexcept { return samplingTargetPad; }

    /** The recent project files kept under "recentProjects", most recent first. */
    static juce::Array<juce::File> recentProjects();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void startFreshProject (int variant);
    void report (const tulo::project::LoadResult& result, const juce::String& successText);
    void chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, bool saving, std::function<void (const juce::File&)> then);
    tulo::project::ProjectDocument* document() const;

    PluginProcessor& processor;
    MachineHeader header;
    tulo::ToastComponent toast;
    tulo::help::HelpModeViewModel helpMode;
    juce::Rectangle<float> machineArea;
    std::vector<juce::Component::SafePointer<juce::Component>> coveringViews;
    std::unique_ptr<juce::FileChooser> chooser;
    ConfirmPrompt confirmPrompt;
    bool newsAvailable = false;
    bool freshProjectPromptRunning = false;

    // Export, clear, SP-1200 and memory services.
    struct DocumentWatch;
    void attachServices();
    tulo::project::ProjectDocument* watchedDocument = nullptr;
    void showLcdLines (const juce::StringArray& lines, int durationMs);
    void reportExportFailure (const juce::String& message);
    void runDialogExport (const juce::String& title, const juce::File& folder, const juce::String& proposedName, const juce::String& extension, bool refocus, std::function<tulo::project::LoadResult (const juce::File&)> operation);
    void confirmForcedTarget (const juce::File& chosen, const juce::String& extension, std::function<void (const juce::File&)> then);
    void runClear (const juce::String& checkpointLabel, const juce::String& stepName, std::unique_ptr<juce::UndoableAction> command);
    std::shared_ptr<DocumentWatch> documentWatch;
    SaveChooser saveChooser;
    tulo::IMachineLcd* lcd = nullptr;
    RemReadoutSink remReadoutSink;
    struct RemReadout
    {
        juce::String text;
        juce::uint32 colour = 0;
        float fraction = 0.0f;
        bool showing = false;
    } lastReadout;
    struct SequenceMeasure
    {
        int segmentsEnd = 0, songsStart = 0;
        bool fits = true, valid = false;
    } sequenceMeasure;
    int sequenceCountdown = 0;
    int samplingTargetPad = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MachineView)
};
