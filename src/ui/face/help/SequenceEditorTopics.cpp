/*
 * Keeps the help rows of four editor views in one constant array and hands the whole of it out
 * through a single function. A row joins a dotted key, a condition, a title and a body text; the
 * first part of the key tells the view, and the condition is null throughout this array. No lookup
 * happens here, so choosing a row is left to whoever receives the table. The data is fixed at
 * compile time and there is no state to set up, so the function can be called at any moment and in
 * any order.
 */
#include "ui/face/help/HelpConditions.h"
#include "ui/face/help/HelpTopicEntry.h"

#include <iterator>

namespace tulo::help
{
namespace
{
    // The step grid, piano roll, song timeline and song tracker.
    constexpr HelpTopicEntry entries[] {
        { "grid.mode-switch", nullptr, "Grid / Piano", "Switches between the step grid, one row per pad, and the piano roll of one pad's notes." },
        { "grid.undo", nullptr, "Undo", "Takes back the last edit of the segment." },
        { "grid.redo", nullptr, "Redo", "Puts back the segment edit you just undid." },
        { "grid.segment", nullptr, "Segment", "Chooses which segment the grid shows and edits." },
        { "grid.length", nullptr, "Length", "Sets how many bars the segment loops over." },
        { "grid.zoom-in", nullptr, "Zoom in", "Shows fewer steps across, each one wider." },
        { "grid.zoom-out", nullptr, "Zoom out", "Shows more steps across, each one narrower." },
        { "grid.scroll", nullptr, "Scroll", "Drag to move through the segment's bars." },
        { "grid.clear", nullptr, "Clear", "Erases every hit of the segment. Undo brings them back." },
        { "grid.copy", nullptr, "Copy", "Copies the selected hits." },
        { "grid.paste", nullptr, "Paste", "Inserts the copied hits at the playhead." },
        { "grid.select", nullptr, "Select", "Select mode: drag a box around hits to select them." },
        { "grid.bank", nullptr, "Bank", "Chooses which bank's eight pads the rows show." },
        { "piano.pad", nullptr, "Pad", "Chooses which pad's notes the piano roll shows." },
        { "grid.division", nullptr, "Division", "Sets the step size that new hits snap to." },
        { "grid.swing", nullptr, "Swing", "Sets the segment's swing, 50 to 75 percent. 50 is straight time." },
        { "grid.tempo", nullptr, "Tempo", "The project tempo in BPM; drag or type to change it." },
        { "grid.play", nullptr, "Play", "Plays or stops the segment from the start." },
        { "grid.record", nullptr, "Record", "Records pad hits into the segment while it loops." },
        { "grid.time-scroll", nullptr, "Time", "The bar ruler. Click to move the playhead; drag to scroll." },
        { "grid.row-scroll", nullptr, "Rows", "Drag to scroll through the rows." },
        { "grid.lane-zoom", nullptr, "Lane height", "Drag to make the rows taller or shorter." },
        { "grid.row.pad", nullptr, "Pad row", "The pad this row plays. Click to hear it." },
        { "grid.row.mute", nullptr, "Mute", "Silences this pad in the segment." },
        { "grid.row.solo", nullptr, "Solo", "Plays only the soloed pads." },
        { "grid.row.collapse", nullptr, "Collapse", "Hides the rows of pads without hits, or shows them again." },
        { "grid.row.clear", nullptr, "Clear row", "Erases every hit of this pad in the segment." },
        { "grid.cells", nullptr, "Steps", "Click a step to add a hit, click a hit to remove it. Drag up or down on a hit to change its velocity." },
        { "grid.note", nullptr, "Hit", "A recorded hit. Drag to move it; drag its end to change its length." },
        { "grid.note-delete", nullptr, "Delete hit", "Removes this hit." },
        { "piano.key", nullptr, "Key", "Click to hear the pad at this pitch." },
        { "piano.lane", nullptr, "Lane", "Click to add a note at this pitch; drag to set its length." },
        { "piano.note", nullptr, "Note", "A note of the pad at one pitch. Drag to move it; drag its end to change its length." },
        { "piano.velocity", nullptr, "Velocity", "How hard each note is played. Drag a bar up or down." },
        { "timeline.view-switch", nullptr, "Timeline / Tracker", "Switches between the song timeline and the song tracker." },
        { "timeline.play", nullptr, "Play", "Plays or stops the song from the start." },
        { "timeline.undo", nullptr, "Undo", "Takes back the last edit of the song." },
        { "timeline.redo", nullptr, "Redo", "Puts back the song edit you just undid." },
        { "timeline.segment", nullptr, "Segment", "Chooses the segment that new steps play." },
        { "timeline.insert", nullptr, "Insert", "Inserts a step before the selected block." },
        { "timeline.delete", nullptr, "Delete", "Removes the selected step." },
        { "timeline.repeat", nullptr, "Repeats", "How many times the selected step's segment plays." },
        { "timeline.tempo", nullptr, "Tempo", "A tempo for the selected step alone; empty keeps the song's tempo." },
        { "timeline.swing", nullptr, "Swing", "A swing for the selected step alone; empty keeps the segment's swing." },
        { "timeline.transpose", nullptr, "Transpose", "Moves every pad's pitch for the selected step, in semitones." },
        { "timeline.mix", nullptr, "Mix", "The stored Mix the selected step recalls; empty keeps the current one." },
        { "timeline.block", nullptr, "Step", "One song step. Click to select it; drag it to move it in the song." },
        { "timeline.block-play", nullptr, "Play step", "Plays the song from this step." },
        { "timeline.add-step", nullptr, "Add step", "Adds a step at the end of the song." },
        { "timeline.lane.tempo", nullptr, "Tempo lane", "Shows each step's tempo. Click a step's cell to change it." },
        { "timeline.lane.swing", nullptr, "Swing lane", "Shows each step's swing. Click a step's cell to change it." },
        { "timeline.lane.transpose", nullptr, "Transpose lane", "Shows each step's transposition. Click a step's cell to change it." },
        { "timeline.lane.mix", nullptr, "Mix lane", "Shows the Mix each step recalls. Click a step's cell to change it." },
        { "tracker.view-switch", nullptr, "Tracker / Timeline", "Switches between the song tracker and the song timeline." },
        { "tracker.play", nullptr, "Play", "Plays or stops the song from the start." },
        { "tracker.song", nullptr, "Song", "Chooses which song the table shows, 0 to 99." },
        { "tracker.undo", nullptr, "Undo", "Takes back the last edit of the song." },
        { "tracker.redo", nullptr, "Redo", "Puts back the song edit you just undid." },
        { "tracker.insert", nullptr, "Insert", "Inserts a step above the selected row." },
        { "tracker.delete", nullptr, "Delete", "Removes the selected row's step." },
        { "tracker.arrows", nullptr, "Arrows", "Move the cursor between rows and columns, as the arrow keys do." },
        { "tracker.enter", nullptr, "Enter", "Edits the cell under the cursor, or keeps the value typed." },
        { "tracker.col.step", nullptr, "Step", "The step's place in the song." },
        { "tracker.col.segment", nullptr, "Segment", "The segment the step plays." },
        { "tracker.col.repeats", nullptr, "Repeats", "How many times the segment plays on this step." },
        { "tracker.col.tempo", nullptr, "Tempo", "The step's own tempo; empty keeps the song's." },
        { "tracker.col.swing", nullptr, "Swing", "The step's own swing; empty keeps the segment's." },
        { "tracker.col.transpose", nullptr, "Transpose", "The step's transposition in semitones." },
        { "tracker.col.mix", nullptr, "Mix", "The stored Mix the step recalls." },
        { "tracker.add-step", nullptr, "Add step", "Adds a step at the end of the song." },
    };
} // namespace

HelpTopicTable sequenceEditorTopics()
{
    // The count is taken from the array itself, so a row added or removed above is counted without
    // a second edit. std::size needs the real array; were entries turned into a plain pointer,
    // this line would no longer compile. The array and its string literals have static storage, so
    // their addresses stay valid after the return and for the whole run of the program. Being
    // constexpr, the array accepts only constant initialisers, so a text put together at run time
    // cannot become a row. The unnamed namespace keeps the name entries local to this source file,
    // which lets another topic file use the same name.
    return { entries, std::size (entries) };
}
} // namespace tulo::help
