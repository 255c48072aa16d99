/*
 * Keeps the help rows of the waveform editor and its two boxes in one constant array and hands it
 * out whole through a single function. A row joins a key, a condition, a title and a body text.
 * The condition is null except in one row, which shares its key with the row after it and gives
 * another text for the same spot on the screen. Neither the condition nor the key is evaluated
 * here; both travel with the table to whoever reads it. Nothing in the data changes at run time,
 * so no call has to come before another.
 */
#include "ui/face/help/HelpConditions.h"
#include "ui/face/help/HelpTopicEntry.h"

#include <iterator>

namespace tulo::help
{
namespace
{
    // The waveform editor with its time-stretch and fine-pitch boxes.
    constexpr HelpTopicEntry entries[] {
        { "waveform.pad-selector", nullptr, "Pad", "Chooses which pad's sample the editor shows. The editor follows the selected pad of the machine too." },
        { "waveform.zero-x", nullptr, "Zero-X", "When lit, handles and chops snap to the nearest zero crossing, so cuts do not click." },
        { "waveform.move", nullptr, "Move", "Drag mode: drag the waveform to scroll it instead of selecting." },
        { "waveform.set-loop", nullptr, "Set Loop", "Sets the loop point of the pad at the cursor, or turns loop placement on for the next click." },
        { "waveform.undo", nullptr, "Undo", "Takes back the last edit of this sample." },
        { "waveform.redo", nullptr, "Redo", "Puts back the sample edit you just undid." },
        { "waveform.cut", nullptr, "Cut", "Removes the selected part of the sample and keeps it on the clipboard." },
        { "waveform.copy", nullptr, "Copy", "Copies the selected part of the sample to the clipboard." },
        { "waveform.paste", nullptr, "Paste", "Inserts the clipboard's audio at the cursor, or replaces the selection with it." },
        { "waveform.add-chop", nullptr, "Add Chop", "Adds a chop marker at the cursor. Chops split the sample into slices that pads can play." },
        { "waveform.remove-chop", nullptr, "Remove Chop", "Removes the selected chop marker." },
        { "waveform.trim", nullptr, "Trim", "Cuts the sample down to the selection, dropping what lies outside it." },
        { "waveform.trim-silence", nullptr, "Trim Silence", "Removes the quiet stretch at the start and end of the sample." },
        { "waveform.auto-chop", nullptr, "Auto Chop", "Finds the hits in the sample and puts a chop at each one. Shows \"No transients found\" when there are none." },
        { "waveform.time-stretch", nullptr, "Time Stretch", "Opens the time-stretch box: change the sample's length without changing its pitch." },
        { "waveform.fine-pitch", nullptr, "Fine Pitch", "Opens the fine-pitch box: tune the sample in cents and bake the change into it." },
        { "waveform.export", nullptr, "Export", "Writes the sample, or its chops as separate files, to audio files." },
        { "waveform.fit", nullptr, "Fit", "Zooms so the whole sample fits the window." },
        { "waveform.zoom-out", nullptr, "Zoom out", "Shows more of the sample at once." },
        { "waveform.zoom-in", nullptr, "Zoom in", "Shows the sample around the cursor in more detail." },
        { "waveform.canvas", bankInMultiMode, "Waveform", "This bank is in Multi-Mode: the waveform is the one source sound all eight pads play. Edits here change every pad of the bank." },
        { "waveform.canvas", nullptr, "Waveform", "The pad's sample. Click to place the cursor, drag to select, and drag the handles to set where playback starts and ends." },
        { "waveform.canvas-empty", nullptr, "Waveform", "This pad has no sample. Drop an audio file here or on the pad to load one." },
        { "waveform.canvas-set-loop", nullptr, "Set loop point", "Click where the loop should begin; playback then repeats from there to the end point." },
        { "waveform.start-handle", nullptr, "Start point", "Drag to set where the pad starts playing. Snaps to zero crossings when Zero-X is lit." },
        { "waveform.end-handle", nullptr, "End point", "Drag to set where the pad stops playing." },
        { "waveform.chop", nullptr, "Chop", "One slice of the sample. Click to hear it; drag it onto a pad to play it from there." },
        { "waveform.chop-edge", nullptr, "Chop edge", "Drag to move the boundary between two slices." },
        { "waveform.loop-clear", nullptr, "Clear loop", "Removes the loop point, so the pad plays once to its end." },
        { "waveform.overview", nullptr, "Overview", "The whole sample in miniature; the box shows the part in view. Drag the box to scroll." },
        { "waveform.input-gain", nullptr, "Input gain", "Sets the gain the sample is loaded with, before the SP-1200 input stage, as a level knob on a sampler would." },
        { "waveform.makeup-gain", nullptr, "Makeup gain", "When lit, a quiet sample is raised to a usable level after its input stage." },
        { "waveform.normalize", nullptr, "Normalize", "Raises the sample so its loudest point reaches full scale." },
        { "waveform.reverse", nullptr, "Reverse", "Plays the sample backwards. Press again to play it forwards." },
        { "waveform.delete-pad", nullptr, "Delete", "Removes the sample from this pad." },
        { "waveform.chop-name", nullptr, "Chop name", "The name of the selected slice. Click to rename it." },
        { "waveform.play-stop", nullptr, "Play / Stop", "Plays the pad's sample from the cursor, or stops it." },
        { "waveform.loop", nullptr, "Loop", "When lit, playback in the editor repeats the selection." },
        { "waveform.grid-division", nullptr, "Grid", "Sets the grid of beat lines drawn over the waveform, based on the sample's tempo." },
        { "waveform.grid-chop", nullptr, "Chop to grid", "Puts a chop on every grid line, cutting the sample into equal beats." },
        { "waveform.bpm", nullptr, "BPM", "The sample's tempo. It is found by itself; type a value to set it by hand." },
        { "waveform.key", nullptr, "Key", "The sample's musical key, found by itself or chosen here. Choose Auto to have it found again." },
        { "waveform.export-confirm-yes", nullptr, "Yes", "Exports as shown." },
        { "waveform.export-confirm-no", nullptr, "No", "Closes the export question without writing anything." },
        { "waveform.export-same-channel", nullptr, "Same channel", "When ticked, pads made from the chops keep this pad's output channel." },
        { "waveform.stretch.clean", nullptr, "Clean", "Stretches with the spectral engine: smooth and natural, with little grain." },
        { "waveform.stretch.s950", nullptr, "S950", "Stretches as the Akai S950 did, with a cyclic splice that gives the gritty, looped sound of old records." },
        { "waveform.stretch.percent", nullptr, "Percent", "The new length as a percentage of the old one, 10 to 800. 100 leaves it as it is." },
        { "waveform.stretch.sync", nullptr, "Sync", "Sets the percentage so the sample's tempo matches the project tempo." },
        { "waveform.stretch.half", nullptr, "Half", "Halves the length: twice as fast." },
        { "waveform.stretch.double", nullptr, "Double", "Doubles the length: half as fast." },
        { "waveform.stretch.cycle", nullptr, "Cycle", "The length of the repeated splice in S950 mode, 5 to 50 ms. Short cycles sound buzzy, long ones stutter." },
        { "waveform.stretch.poly", nullptr, "Poly", "Stretches chords and full mixes with care for every note." },
        { "waveform.stretch.mono", nullptr, "Mono", "Stretches a single voice or line, keeping its attack sharper." },
        { "waveform.stretch.apply", nullptr, "Apply", "Renders the stretch onto the pad. Undo takes it back." },
        { "waveform.stretch.cancel", nullptr, "Cancel", "Closes the box and leaves the sample unchanged." },
        { "waveform.pitch.slider", nullptr, "Pitch", "Drag to tune the sample up or down in cents." },
        { "waveform.pitch.cents", nullptr, "Cents", "The tuning in cents; type a value, up to a semitone either way." },
        { "waveform.pitch.nudge-down", nullptr, "Nudge down", "Lowers the tuning by one cent." },
        { "waveform.pitch.nudge-up", nullptr, "Nudge up", "Raises the tuning by one cent." },
        { "waveform.pitch.reset", nullptr, "Reset", "Sets the tuning back to 0 cents." },
        { "waveform.pitch.play", nullptr, "Play", "Plays the sample at the tuning set, to compare." },
        { "waveform.pitch.apply", nullptr, "Apply", "Bakes the tuning into the pad's sample. Undo takes it back." },
        { "waveform.pitch.cancel", nullptr, "Cancel", "Closes the box and leaves the sample unchanged." },
    };
} // namespace

// The key waveform.canvas appears twice: first with bankInMultiMode as its condition, then with
// null. Keep the conditional row in front, because a reader that takes the first fitting row would
// stop at the unconditional one and never reach the other. The remaining states of the canvas are
// handled the other way, with keys of their own: waveform.canvas-empty and
// waveform.canvas-set-loop. A new variant can thus take either form, a shared key with a condition
// or a separate key. Apart from this pair the keys are unique, though titles such as Undo, Play or
// Apply say nothing about which box a row belongs to.
HelpTopicTable waveformTopics()
{
    // The table gets the array together with its length, counted by the compiler, so both canvas
    // rows are included and a new row needs no change here. The array lives as long as the
    // program, which keeps its address good after this function has returned. The condition must
    // be a constant expression like the other members, since the array is constexpr. Limits quoted
    // in the texts, such as 10 to 800 percent, 5 to 50 ms or a semitone either way, are only
    // words: if a control's range changes, its row has to be edited by hand. The same goes for the
    // quoted message "No transients found".
    return { entries, std::size (entries) };
}
} // namespace tulo::help
