#pragma once

#include "ui/machine/MachineViewTable.h"

class PluginProcessor;

namespace tulo
{
class FaceTopComponent;
class ToastComponent;
class WaveformEditorComponent;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The waveform editor's hookups to the machine: the pads, the engine, the face's pad
    analysis and derived renderer, the history and the toast, and its row of the view table. */
class WaveformEditorBinder
{
public:
    /** What the editor reaches of the machine; every reference outlives the editor. */
    struct Machine
    {
        PluginProcessor& processor;
        help::HelpModeViewModel& helpMode;
        FaceTopComponent& faceTop;
        ToastComponent& toast;
    };

    static void bind (WaveformEditorComponent& editor, const Machine& machine);
    /** Lets go of what could still call into the machine while the editor outlives it. */
    static void unbind (WaveformEditorComponent& editor);
    /** Opened again while it shows, the waveform editor follows the selected pad. */
    static ViewRow row (WaveformEditorComponent& editor, PluginProcessor& processor, ViewRow::FitToView fit, ViewRow::MenuEntry menu);
};
} // namespace tulo
