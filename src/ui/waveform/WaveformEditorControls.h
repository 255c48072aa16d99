#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The controls the waveform editor paints and hit-tests itself, in the order a press tests them. */
enum class WaveformControl
{
    close,
    padSelector,
    zoomIn,
    zoomOut,
    fit,
    undo,
    redo,
    move,
    cut,
    copy,
    paste,
    zeroX,
    add,
    remove,
    trim,
    trimSilence,
    setLoop,
    autoChop,
    exportToBank,
    timeStretch,
    finePitch,
    gridBox,
    gridChop,
    loop,
    makeupGain,
    normalize,
    reverse,
    deletePad,
    play,
    bpmBox,
    keyBox
};
inline constexpr int numWaveformControls = static_cast<int> (WaveformControl::keyBox) + 1;

/** The painted lights and boxes of the waveform editor that take no press. */
enum class WaveformLight
{
    zeroX,
    setLoop,
    makeupGain,
    loop,
    play,
    inputGainValue,
    gridArrow
};
inline constexpr int numWaveformLights = static_cast<int> (WaveformLight::gridArrow) + 1;

/** The caption painted above the control; empty for the ones without. */
juce::String waveformControlCaption (WaveformControl control);
} // namespace tulo
