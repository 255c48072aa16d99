#pragma once

#include "project/format/LoadResult.h"
#include "ui/machine/MachineVerbsHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PluginProcessor;

namespace tulo
{
class ToastComponent;

namespace project
{
    class ProjectDocument;
    struct ExportOutcome;
} // namespace project

/** The machine view's export verbs: Record Beat, stems, the selected pad and the SP-1200
    disks, each to a file asked for, and the LCD and toast that follow any export. Message
    thread. */
class ExportVerbs final
{
public:
    /** What the export verbs ask of the machine view around them. */
    class Host : public MachineVerbsHost
    {
    public:
        /** The views over the face give way, so that the LCD a job reports on shows. */
        virtual void uncoverLcd() = 0;
    };

    /** `view` is what the questions are asked over and what takes the keyboard back. */
    ExportVerbs (PluginProcessor& processor, juce::Component& view, ToastComponent& toast, Host& host);

    void exportMixdownVerb();
    void exportStemsVerb();
    void exportPadVerb();
    void exportSp12Verb();
    void exportHfeVerb();

    /** The LCD follows an export or Record Beat job, whoever started it, and shows however
        the face was covered: a capture's only prompt is there. */
    void exportStarted (const juce::String& title, const juce::String& detail);
    /** Reports an export that ended, whoever started it. */
    void exportFinished (const project::ExportOutcome& outcome);

    /** Why an export's dialog cannot open now; empty when it can. A running export job or save
        ends by itself and lets the dialog open: the export chosen in it waits for that job
        (`whenJobsIdle`). A capture armed or recording, sampling, recording or a load do not. */
    juce::String dialogRefusal() const;
    /** Says on the LCD why a file dialog did not open (`verb` names it: "Cannot export"), and
        holds the name typed for it off the face while the typing goes on. */
    void refuseDialog (const juce::String& verb, const juce::String& reason);
    /** True while keys typed after a refused dialog are held off the face; each key held keeps
        the hold a moment longer. */
    bool holdTypedKey();
    /** Runs `start` once no export job and no save runs. */
    void whenJobsIdle (std::function<void()> start);

private:
    project::ProjectDocument* document() const;
    void reportExportFailure (const juce::String& message);
    void runDialogExport (const juce::String& title, const juce::File& folder, const juce::String& proposedName, const juce::String& extension, bool refocus, std::function<project::LoadResult (const juce::File&)> operation);
    void confirmForcedTarget (const juce::File& chosen, const juce::String& extension, std::function<void (const juce::File&)> then);

    PluginProcessor& processor;
    juce::Component& view;
    // Keys after a refused dialog are held until this time (milliseconds), at most until the cap.
    juce::uint32 typedKeysHeldUntil = 0, typedKeysHoldCap = 0;
    ToastComponent& toast;
    Host& host;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExportVerbs)
    JUCE_DECLARE_NON_COPYABLE (ExportVerbs)
};
} // namespace tulo
