/*
 * Turns a control into the caption painted above it; the editor's layout also measures this text
 * to size the control's slot, so a longer caption moves the controls placed after it.
 */
#include "WaveformEditorControls.h"

namespace tulo
{
juce::String waveformControlCaption (WaveformControl control)
{
    using Control = WaveformControl;
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // control that was not given a case here.
    switch (control)
    {
        case Control::zeroX: return "Zero-X";
        case Control::move: return "Move";
        case Control::setLoop: return "Set Loop";
        case Control::undo: return "Undo";
        case Control::redo: return "Redo";
        case Control::cut: return "Cut";
        case Control::copy: return "Copy";
        case Control::paste: return "Paste";
        case Control::add: return "Add";
        case Control::remove: return "Remove";
        case Control::trim: return "Trim";
        case Control::trimSilence: return "Trim Silence";
        case Control::autoChop: return "Auto-Chop";
        case Control::exportToBank: return "Export to Bank";
        case Control::timeStretch: return "Time Stretch";
        case Control::finePitch: return "Fine Pitch";
        case Control::makeupGain: return "Make-up Gain";
        case Control::normalize: return "Normalize";
        case Control::reverse: return "Reverse";
        case Control::deletePad: return "Delete Pad";
        case Control::gridBox: return "Grid";
        case Control::gridChop: return "Grid Chop";
        case Control::loop: return "Loop";
        case Control::bpmBox: return "BPM";
        case Control::keyBox: return "Key";
        // These carry no caption: they leave the switch for the empty string below, which a caller
        // can test with isEmpty.
        case Control::close:
        case Control::padSelector:
        case Control::zoomIn:
        case Control::zoomOut:
        case Control::fit:
        case Control::play:
            break;
    }
    return {};
}
} // namespace tulo
