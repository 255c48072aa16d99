/*
 * Holds the help texts for the face header's controls and the close button as a compile-time
 * table, each row giving a control's id, an optional condition, a title and a body; "view.close"
 * has two rows, one under noViewOpen for a panel and one without a condition for a view.
 */
#include "ui/face/help/HelpConditions.h"
#include "ui/face/help/HelpTopicEntry.h"

#include <iterator>

namespace tulo::help
{
namespace
{
    // The face header's buttons, its Segment/Song switch and memory meter, and the close button of views and panels.
    constexpr HelpTopicEntry entries[] {
        { "helpButton", nullptr, "Help", "Turns these help bubbles on and off. While it is lit, point at a control to read what it does on the current screen. Esc also turns it off." },
        { "storeButton", nullptr, "Store", "Opens the store: the maker's sound packs and instruments, a card for each with what it holds." },
        { "settingsButton", nullptr, "Settings", "Opens the Settings view: audio device, engine, metronome, MIDI, appearance, plugins and storage. Changes apply at once." },
        { "undoButton", nullptr, "Undo", "Takes back your last change, one step at a time: a recorded note, a fader move, an edit to a sample." },
        { "redoButton", nullptr, "Redo", "Puts back the change you just undid." },
        { "viewsButton", nullptr, "Views", "Opens the list of screens: sample editor, drum grid, song, mixer, effects, turntable and more. Help mode is switched on and off from this list too." },
        { "button-header-seg-song", nullptr, "Segment / Song", "Switches between Segment (one looping pattern) and Song (a chain of segments played in order). The lit lamp shows which one Run/Stop will play." },
        { "header.rem", nullptr, "SP-1200 memory", "In SP-1200 mode your samples must fit the original machine's small memory. This meter shows how much sampling time is used; REM is what remains." },
        { "view.close", noViewOpen, "Close", "Closes this panel and returns to the machine." },
        { "view.close", nullptr, "Close", "Closes this view and returns to the machine. Esc does the same." },
    };
} // namespace

// The array has static storage, so a pointer to it stays valid for the whole run of the program.
HelpTopicTable headerTopics()
{
    // std::size counts the rows at compile time, so adding or removing a row above needs no change
    // here.
    return { entries, std::size (entries) };
}
} // namespace tulo::help
