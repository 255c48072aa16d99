/*
 * Turns mouse and key events into editor operations. A press is offered to one taker after
 * another, from the assignable actions down to the grid cells, and the first to accept it ends the
 * walk, so the order decides overlaps. Drags and the release then go to the gestures, except while
 * a row is being auditioned: drags are ignored then and the release stops the sound. The key
 * handler returns true for a key it has used and false otherwise, which lets JUCE offer the key to
 * the parent component.
 */
#include "DrumGridEditorComponent.h"

#include "ui/dialogs/DialogLook.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/sequencer/DrumGridAssign.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridGestures.h"
#include "ui/sequencer/DrumGridPlaybackRecompile.h"
#include "ui/sequencer/DrumGridSelection.h"

/* The grid's press dispatch and its keys: the order in which a press is offered to the
   toolbar, the row headers and the gestures, and the keyboard map. */
namespace tulo
{
// Areas are tried in the listed order and the action runs on the press, not on the release. Only
// the position counts; mouse button and modifiers are not looked at.
bool DrumGridEditorComponent::pressToolbar (juce::Point<int> point)
{
    const auto& areas = viewState->areas;
    const std::pair<juce::Rectangle<int>, std::function<void()>> controls[] = {
        { areas.playButton, [this]
          { togglePlayStop(); } },
        { areas.recordButton, [this]
          { toggleRecording(); } },
        { areas.closeButton, [this]
          { close(); } },
        { areas.modeSwitch, [this]
          { toggleMode(); } },
        { areas.divisionButton, [this]
          { openDivisionMenu(); } },
        { areas.bankButton, [this]
          { isPiano() ? openPadMenu() : openBankMenu(); } },
        { areas.segmentPrev, [this]
          { stepSegment (-1); } },
        { areas.segmentNext, [this]
          { stepSegment (1); } },
        { areas.lengthPrev, [this]
          { stepLength (-1); } },
        { areas.lengthNext, [this]
          { stepLength (1); } },
        { areas.zoomIn, [this]
          { zoomTime (1); } },
        { areas.zoomOut, [this]
          { zoomTime (-1); } },
        { areas.follow, [this]
          { viewState->followPlayhead = ! viewState->followPlayhead; repaint(); } },
        { areas.clear, [this]
          { clearSegment(); } },
        { areas.copy, [this]
          { copySegment(); } },
        { areas.paste, [this]
          { pasteSegment(); } },
        { areas.select, [this]
          { selection->setSelectMode (! selection->isSelectMode()); clearHitSelection(); repaint(); } },
        { areas.swing, [this]
          { openSwingMenu(); } },
        { areas.undo, [this]
          { undo(); } },
        { areas.redo, [this]
          { redo(); } },
    };
    for (const auto& [area, action] : controls)
        if (area.contains (point))
        {
            action();
            return true;
        }
    return false;
}

bool DrumGridEditorComponent::pressRowButton (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto& lane = viewState->areas.lane;
    // Only a row inside the lane shows its buttons: one scrolled out lies under the toolbar.
    if (point.y < lane.getY() || point.y >= lane.getBottom())
        return false;
    for (int r = 0; r < rowCount(); ++r)
    {
        if (padButtonBounds (r).contains (point))
        {
            // With Ctrl or Shift the pad button only changes the selection. A plain press selects
            // the row and also auditions it, which `mouseUp` ends.
            if (event.mods.isCtrlDown() || event.mods.isShiftDown())
            {
                selectRow (r, event.mods);
                return true;
            }
            selectRow (r, {});
            auditionLane (r);
            return true;
        }
        // The `continue` moves on to the next row when none of this row's buttons holds the point,
        // so the `return true` below is reached only after an action has run.
        if (muteButtonBounds (r).contains (point))
            toggleMute (padForRow (r));
        else if (soloButtonBounds (r).contains (point))
            toggleSolo (padForRow (r));
        else if (clearButtonBounds (r).contains (point))
            clearPadRow (r);
        else
            continue;
        return true;
    }
    return false;
}

void DrumGridEditorComponent::mouseDown (const juce::MouseEvent& event)
{
    // A press taken here skips everything below, including the keyboard focus and `beginPress`.
    if (assign->handlePress (event))
        return;
    // Focus goes only to what is on screen: the machine view may hold the editor off it.
    dialogs::takeFocus (*this);
    repaint();
    // Has to precede the gesture presses below, and it also runs for a press that the toolbar ends
    // up taking.
    gestures->beginPress (event);
    const auto point = event.getPosition();
    if (gestures->pressLaneDivider (event) || pressToolbar (point) || gestures->pressTempo (event))
        return;

    const auto& areas = viewState->areas;
    const auto right = event.mods.isRightButtonDown();
    const auto inHeaderColumn = point.x >= areas.rowHeader.getX() && point.x < areas.lane.getX();
    if (! isPiano())
    {
        if (pressRowButton (event) || gestures->pressHeaderScroll (event))
            return;
        // What missed the row's buttons still selects the row. The return stands outside the row
        // test, so a press in the header below the last row ends here too.
        if (! right && inHeaderColumn && point.y >= areas.lane.getY() && point.y < areas.lane.getBottom())
        {
            if (const auto row = rowAtY (point.y); row >= 0)
                selectRow (row, event.mods);
            return;
        }
    }
    else if (gestures->pressVelocityLane (event))
    {
        return;
    }

    if (gestures->pressDeleteBadge (point))
        return;

    // In piano mode a plain press on a key sounds it, while Ctrl or Shift selects its row.
    if (isPiano() && ! right && inHeaderColumn)
    {
        const auto row = rowAtY (point.y);
        if (row < 0)
            return;
        if (event.mods.isCtrlDown() || event.mods.isShiftDown())
            selectRow (row, event.mods);
        else
            auditionPianoKey (row);
        return;
    }

    const auto row = rowAtY (point.y);
    // A cell needs both a point within the lane's width and a row under it; a right press in the
    // header column that nothing took ends here.
    if (point.x < areas.lane.getX() || point.x >= areas.lane.getRight() || row < 0)
        return;
    gestures->pressCell (event, row);
    repaint();
}

void DrumGridEditorComponent::mouseDrag (const juce::MouseEvent& event)
{
    // While a pad sounds from its row header, the press only holds it.
    if (! gestures->isLaneResizing() && auditionRow >= 0)
        return;
    gestures->drag (event);
}

void DrumGridEditorComponent::mouseUp (const juce::MouseEvent& event)
{
    // Ending an audition finishes the press, so neither the release nor the flush below runs for
    // it. A lane resize skips this branch and is always released.
    if (! gestures->isLaneResizing())
    {
        repaint();
        if (auditionRow >= 0)
        {
            stopAudition();
            return;
        }
    }
    gestures->release (event);
    // The drag's last step is in the playback before the release returns.
    playbackRecompile->flush();
}

void DrumGridEditorComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto& areas = viewState->areas;
    // Repaints only the strip above the row headers and the headers themselves, not the whole
    // editor, on each move.
    if (hoverPoint != point)
    {
        hoverPoint = point;
        repaint (areas.background.withBottom (areas.rowHeader.getY()));
        repaint (areas.rowHeader);
    }
    setMouseCursor (laneDividerAt (point.x, point.y) >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void DrumGridEditorComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoverPoint.has_value())
    {
        hoverPoint.reset();
        repaint();
    }
    // A resize can carry the pointer out of the editor, so the resize cursor is kept until it
    // ends.
    if (! gestures->isLaneResizing())
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DrumGridEditorComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    gestures->resetLaneHeightAt (event.getPosition());
}

void DrumGridEditorComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    gestures->wheel (event, wheel);
}

//==============================================================================
void DrumGridEditorComponent::selectAll()
{
    // Does nothing during a gesture. Rows are selected even without a sequencer model; hits need
    // one.
    if (isGestureActive())
        return;
    selectAllRows();
    if (services->sequencerModel == nullptr)
        return;
    selection->selectAllShownHits();
    repaint();
}

bool DrumGridEditorComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();

    // Each plain Escape undoes one layer: open help first, then the row selection, then the editor
    // itself. With rows selected it therefore takes two presses to close.
    if (code == juce::KeyPress::escapeKey)
    {
        if (help::dismissHelpOnEscape (this, key))
            return true;
        if (plain)
        {
            if (hasRowSelection())
                clearRowSelection();
            else
                close();
            return true;
        }
    }
    if (mods.isCtrlDown())
    {
        const auto letter = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (code));
        // The first match wins, so redo has to stand before undo: Ctrl+Shift+Z also satisfies the
        // bare Z test and would undo if the two were swapped.
        const std::pair<bool, std::function<void()>> commands[] = {
            { letter == 'G', [this]
              { close(); } },
            { letter == 'A' && ! mods.isShiftDown(), [this]
              { selectAll(); } },
            { letter == 'Y' || (letter == 'Z' && mods.isShiftDown()), [this]
              { redo(); } },
            { letter == 'Z', [this]
              { undo(); } },
        };
        for (const auto& [matches, command] : commands)
            if (matches)
            {
                command();
                return true;
            }
    }
    if (! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // Shift is allowed here because many layouts need it to type a plus; the equals sign
        // counts as plus for those who leave it out. The number pad is recognised by key code.
        const auto character = key.getTextCharacter();
        const auto direction = (character == '+' || character == '=' || code == juce::KeyPress::numberPadAdd) ? 1
                               : (character == '-' || code == juce::KeyPress::numberPadSubtract)              ? -1
                                                                                                              : 0;
        if (direction != 0)
        {
            zoomTime (direction);
            return true;
        }
    }
    if (code == juce::KeyPress::spaceKey && plain)
    {
        // A held key repeats, and each repeat arrives here again. Only the first one toggles the
        // transport; the others are still consumed, so they don't reach the parent.
        if (! spaceHeld)
        {
            spaceHeld = true;
            togglePlayStop();
        }
        return true;
    }

    // Ticks in one grid step: a `ppq` of 96 with a `gridPpq` of 24 gives 4. A `gridPpq` of 0 is
    // taken as 1 to avoid dividing by zero, and the result is at least 1, so an arrow key always
    // has a distance to move.
    const auto step = juce::jmax (services->ppq() / juce::jmax (services->gridPpq(), 1), 1);
    // Left and right nudge in both modes, up and down transpose only in the piano roll, where up
    // is one row more. Any other key, or any modifier, gives false and leaves the key unused.
    const auto arrow = [&] (auto nudge, auto transpose)
    {
        if (! plain)
            return false;
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
            nudge (code == juce::KeyPress::leftKey ? -step : step);
        else if (isPiano() && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
            transpose (code == juce::KeyPress::upKey ? 1 : -1);
        else
            return false;
        return true;
    };
    const auto& selected = selection->getSelectedHitIds();
    if (! selected.empty() && ! isGestureActive())
    {
        if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        {
            if (selected.size() == 1)
                deleteHit (selected.front());
            else
                deleteSelectedNotes();
            return true;
        }
        // Several selected hits move together, and this returns even for a key it doesn't use, so
        // the primary hit is never moved alone out of a group. A single selected hit falls through
        // to the primary hit below.
        if (selected.size() > 1)
            return arrow ([this] (int ticks)
                          { nudgeSelection (ticks); },
                          [this] (int rows)
                          { transposeSelection (rows); });
    }
    // A negative id means that there is no primary hit.
    if (selection->getPrimaryHitId() >= 0 && ! isGestureActive())
        return arrow ([this] (int ticks)
                      { nudgePrimaryHit (ticks); },
                      [this] (int rows)
                      { transposePrimaryHit (rows); });
    return false;
}

bool DrumGridEditorComponent::keyStateChanged (bool)
{
    // Called for a change of any key, so the space bar's real state is asked for before the next
    // press may toggle again.
    if (spaceHeld && ! juce::KeyPress::isKeyCurrentlyDown (' '))
        spaceHeld = false;
    return false;
}

void DrumGridEditorComponent::focusLost (FocusChangeType)
{
    // Once the focus is gone, the release of the space bar may not be reported here; a flag left
    // set would swallow the next press.
    spaceHeld = false;
}
} // namespace tulo
