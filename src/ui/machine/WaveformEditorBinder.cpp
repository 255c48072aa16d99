/*
 * Gives a waveform editor the pointers and callbacks it works through, all reached from the
 * processor, its engine, the face and the toast. The editor gets addresses and references, so
 * those objects must stay alive while it can still use them. unbind takes back only the hooks
 * named there, and row describes the same editor as an entry of the view table.
 */
#include "ui/machine/WaveformEditorBinder.h"

#include "edit/UndoableSampleLoader.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/FaceTopComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace tulo
{
void WaveformEditorBinder::bind (WaveformEditorComponent& editor, const Machine& machine)
{
    auto& processor = machine.processor;
    auto& engine = processor.getAudioEngine();
    editor.setEditHistory (&processor.getEditHistory());
    editor.setPadManager (&processor.getPadManager());
    editor.setSampleCache (&engine.getSampleCache());
    editor.setEditorPlayback (&engine);
    editor.setDerivedRenderer (&machine.faceTop.getPadDerivedRenderer());
    editor.setSampleCommitter (&engine);
    editor.setAnalysisController (&machine.faceTop.getMasterControl().getPadAnalysis());
    editor.setControlRegistry (&processor.getControlRegistry());
    editor.setMidiAssignController (&processor.getMidiAssign());
    editor.setHelpModeViewModel (&machine.helpMode);
    // The capture refers to the processor itself and not to the local name, so the callback stays
    // valid after bind returns.
    editor.setCheckpointCapture ([&processor] (const juce::String& label)
                                 { return processor.captureCheckpoint (label); });
    editor.setRegionAllowance ([&processor] (int pad)
                               { return static_cast<juce::int64> (processor.regionAllowanceEngineSamples (pad)); });
    // The capture binds to the toast directly, so the callback does not depend on how long the
    // caller's Machine lives.
    editor.setOnNotice ([&toast = machine.toast] (const juce::String& text)
                        { toast.show (text); });
    editor.setProjectBpmSource ([&processor]
                                { return processor.getProjectBpm(); });
    editor.setOnDeletePad ([&processor] (int pad)
                           { processor.getUndoableSampleLoader().deletePadSample (pad); });
    // The input gain is the engine's input stage: without the stage there is nothing to drive.
    editor.setInputGainAvailability ([&engine]
                                     { return engine.getInputStageSwitch (static_cast<int> (InputStageSwitch::inputStage)); });
}

void WaveformEditorBinder::unbind (WaveformEditorComponent& editor)
{
    // Any resample callback goes too, although bind installs none.
    editor.setAnalysisController (nullptr);
    editor.setOnNotice ({});
    editor.setOnResampleReloaded ({});
}

ViewRow WaveformEditorBinder::row (WaveformEditorComponent& editor, PluginProcessor& processor, ViewRow::FitToView fit, ViewRow::MenuEntry menu)
{
    // The selected pad is read when the opener runs, not when the row is built.
    auto row = ViewRow::fitted (
        ViewId::waveformEditor, editor, fit, [&editor, &processor]
        { editor.openForPad (processor.getPadManager().getSelectedPad()); },
        [&editor]
        { editor.closeEditor(); },
        1, menu);
    row.reopens = true;
    return row;
}
} // namespace tulo
