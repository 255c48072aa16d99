/*
 * Shows the active song as a scrolling table of steps and turns mouse, wheel and keyboard input
 * into calls on a SongTrackerViewModel. The model holds the cursor and edit state; the component
 * holds layout, scroll offset, hover flags and the inline tempo editor. Input reaches the model,
 * and trackerChanged() then scrolls to the cursor, repositions the tempo editor and repaints. A
 * timer follows the playing step while the tracker is open. Menus and the tempo editor remember a
 * step id rather than a row, because rows can shift while they are up.
 */
#include "ui/sequencer/SongTrackerComponent.h"

#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpToggleButton.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int timerMs = 16;
    constexpr int endRowMenuId = 101;
    // Right edge of each column as a share of the row width. A 500 pixel wide area gives edges at
    // 50, 130, 190, 260, 330, 410 and 500.
    constexpr float columnFractions[] = { 0.10f, 0.26f, 0.38f, 0.52f, 0.66f, 0.82f, 1.0f };

    bool noModifiers (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    }

    juce::Rectangle<int> button (int x, int y)
    {
        return { x, y, 30, 30 };
    }
} // namespace

// Item ids are the segment plus one, because a popup menu reports 0 when it is dismissed: segment
// 7 becomes id 8, shown as "Seg 07". An empty list gets one disabled entry whose id, 101, lies
// outside the range showSegmentMenu() accepts.
juce::PopupMenu buildSegmentMenu (const std::vector<int>& usedSegments, int currentSegment)
{
    juce::PopupMenu menu;
    for (auto segment : usedSegments)
        menu.addItem (segment + 1, "Seg " + juce::String (segment).paddedLeft ('0', 2), true, segment == currentSegment);
    if (usedSegments.empty())
        menu.addItem (endRowMenuId, "No segments", false, false);
    return menu;
}

SongTrackerComponent::SongTrackerComponent()
{
    setWantsKeyboardFocus (true);
    helpButton = std::make_unique<help::HelpToggleButton>();
    addAndMakeVisible (*helpButton);
    setVisible (false);
    addChildComponent (tempoEditor);
    styleSongTempoEditor (tempoEditor, 12.5f);
    tempoEditor.setJustification (juce::Justification::centredLeft);
    tempoEditor.setIndents (6, 0);
    tempoEditor.onReturnKey = [this]
    { commitTempoEditor(); };
    // Clicking elsewhere commits like Return does; only Escape discards the text.
    tempoEditor.onFocusLost = [this]
    { commitTempoEditor(); };
    tempoEditor.onEscapeKey = [this]
    {
        hideTempoEditor();
        if (isShowing())
            grabKeyboardFocus();
    };
}

SongTrackerComponent::~SongTrackerComponent()
{
    // The attached actions capture this, so they go first. The model is not owned: it must outlive
    // the component or be replaced through setViewModel() beforehand, since removeListener() is
    // called on it below.
    controlRegistration.detach();
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    if (viewModel != nullptr)
        viewModel->removeListener (this);
}

void SongTrackerComponent::setViewModel (SongTrackerViewModel* model)
{
    // Setting the same model again must not register this listener twice.
    if (model == viewModel)
        return;
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    viewModel = model;
    if (viewModel != nullptr)
        viewModel->addListener (this);
    repaint();
}

void SongTrackerComponent::open()
{
    lastPlayingStep = -1;
    scrollOffset = 0;
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
    // Lays out again even if the size is unchanged: this also scrolls from the reset offset to the
    // cursor's row.
    resized();
    startTimer (timerMs);
    repaint();
    if (controlRegistry != nullptr)
    {
        buildAssignHotspots();
        controlRegistration.attach (controlRegistry, buildAssignDescriptors());
    }
}

// Drops unfinished input instead of committing it. The editor is hidden first, so a focus loss
// caused by hiding finds it invisible and commitTempoEditor() returns at once. onClose runs last,
// after the timer and the registration are down.
void SongTrackerComponent::close()
{
    tempoEditStepId = 0;
    tempoEditor.setVisible (false);
    juce::PopupMenu::dismissAllActiveMenus();
    if (viewModel != nullptr)
        viewModel->cancelEdit();
    setVisible (false);
    stopTimer();
    controlRegistration.detach();
    if (onClose)
        onClose();
}

// Defers close() to a later message, because close() detaches the very registration whose action
// calls this. The SafePointer covers deletion in between.
void SongTrackerComponent::postClose()
{
    juce::Component::SafePointer<SongTrackerComponent> self (this);
    juce::MessageManager::callAsync ([self]
                                     {
                                         if (self != nullptr)
                                             self->close(); });
}

//==============================================================================
int SongTrackerComponent::contentHeight() const
{
    // One row more than there are steps: the extra one is the end row that appends a step, so 10
    // steps take 11 rows.
    return viewModel != nullptr ? (viewModel->stepCount() + 1) * rowHeight : rowHeight;
}

int SongTrackerComponent::maxScroll() const
{
    return juce::jmax (0, contentHeight() - rowsArea.getHeight());
}

// Returns 0 to stepCount() inclusive, where stepCount() means the end row, or -1 outside the list.
// Callers must check for the end row before indexing buildRows() with the result.
int SongTrackerComponent::rowAt (int y) const
{
    if (viewModel == nullptr || y < rowsArea.getY() || y >= rowsArea.getBottom() || rowsArea.getWidth() <= 0)
        return -1;
    const auto row = (scrollOffset + y - rowsArea.getY()) / rowHeight;
    return row >= 0 && row <= viewModel->stepCount() ? row : -1;
}

int SongTrackerComponent::columnAt (int x) const
{
    // Edges are half-open: an x on a shared edge belongs to the column on its right.
    for (int i = 0; i < numColumns; ++i)
        if (x >= columnEdges[static_cast<size_t> (i)] && x < columnEdges[static_cast<size_t> (i + 1)])
            return i;
    return -1;
}

// The result is not clipped and may lie partly or wholly outside rowsArea when scrolled; callers
// intersect or test it themselves.
juce::Rectangle<int> SongTrackerComponent::cellBounds (int column, int row) const
{
    if (column < 0 || column >= numColumns)
        return {};
    const auto x = columnEdges[static_cast<size_t> (column)];
    return { x, row * rowHeight + rowsArea.getY() - scrollOffset, columnEdges[static_cast<size_t> (column + 1)] - x, rowHeight };
}

int SongTrackerComponent::cursorRowIndex() const
{
    if (viewModel == nullptr)
        return 0;
    if (viewModel->isAtEndRow())
        return viewModel->stepCount();
    return juce::jmax (0, viewModel->currentStepIndex());
}

// n is the zero-based row and is printed from 1. Segment 7 reads "07", a transpose of 3 reads
// "+3", and 0 and negative values carry no added sign.
juce::String SongTrackerComponent::cellText (const TrackerRow& row, int n, int column)
{
    switch (column)
    {
        case 0:
            return juce::String (n + 1);
        case 1:
            return row.hasSegment ? juce::String (row.segment).paddedLeft ('0', 2) : juce::String ("--");
        case 2:
            return juce::String (row.repeat);
        case 3:
            return juce::String (row.tempo, 2);
        case 4:
            return juce::String (juce::roundToInt (row.swing)) + "%";
        case 5:
            return row.transpose > 0 ? "+" + juce::String (row.transpose) : juce::String (row.transpose);
        case 6:
            return row.hasMix ? (row.mixName.isEmpty() ? juce::String ("Mix") : row.mixName) : juce::String ("None");
        default:
            return {};
    }
}

//==============================================================================
void SongTrackerComponent::resized()
{
    // Shares out the height from fixed margins: header row, list, then the button pad at the
    // bottom. At a height of 400, innerHeight is 368, hh 30 and r 338; the pad takes 98 and starts
    // at y 286, and the list runs from 54 to 278, with 8 pixel gaps on both sides.
    const auto w = getWidth();
    const auto h = getHeight();
    const auto innerHeight = juce::jmax (0, h - 32);
    const auto hh = juce::jmin (30, innerHeight);
    const auto r = innerHeight - hh;

    closeButton = { w - closeCornerInset (*this) - 46, 8, 30, 30 };
    helpArea = { closeButton.getX() - 38, 8, 30, 30 };
    helpButton->setBounds (helpArea);
    switchLayout = ViewSwitchLayout (helpArea.getX(), 0);

    // The song group is 106 pixels wide (76 + 30), so subtracting 116 keeps 10 pixels free before
    // the timeline label.
    const auto songX = juce::jmin (switchLayout.timelineLabel.getX() - 116, w / 2 - 50);
    songPrev = { songX, 8, 30, 30 };
    songNumber = { songX + 34, 8, 44, 30 };
    songNext = { songX + 76, 8, 30, 30 };
    const auto titleWidth = juce::roundToInt (juce::Font (27.0f, juce::Font::bold).getStringWidthFloat ("Tracker"));
    playButton = { titleWidth + 34, 5, 36, 36 };

    const auto fh = juce::jmin (98, r);
    // When less than 98 pixels remain, the last term is negative and centres the full-size pad
    // over the space it was given.
    const auto y = 16 + hh + (r - fh) + (fh - 98) / 2;
    const auto c = (w - 32) / 2 + 1;
    upButton = button (c, y);
    leftButton = button (c - 34, y + 34);
    enterButton = button (c, y + 34);
    rightButton = button (c + 34, y + 34);
    downButton = button (c, y + 68);
    redoButton = button (leftButton.getX() - 74, y + 34);
    undoButton = button (redoButton.getX() - 34, y + 34);
    insertButton = button (rightButton.getX() + 74, y + 34);
    deleteButton = button (insertButton.getX() + 34, y + 34);

    // The gaps shrink before going negative: with r at 102 the pad takes 98, g1 gets 4, and g2 and
    // the list get 0.
    const auto g1 = juce::jmin (8, r - fh);
    const auto g2 = juce::jmin (8, r - fh - g1);
    listPanel = { 16, 16 + hh + g1, juce::jmax (0, w - 32), juce::jmax (0, r - fh - g1 - g2) };
    const auto inner = listPanel.reduced (8);
    headerStrip = inner.withHeight (juce::jmin (24, inner.getHeight()));
    rowsArea = inner.withTrimmedTop (headerStrip.getHeight());

    columnEdges[0] = rowsArea.getX();
    for (size_t i = 1; i <= numColumns; ++i)
        columnEdges[i] = rowsArea.getX() + juce::roundToInt (static_cast<float> (rowsArea.getWidth()) * columnFractions[i - 1]);

    // A taller list lowers maxScroll(), so the old offset may be too large. The tempo editor comes
    // last because its position depends on the final offset.
    scrollOffset = juce::jlimit (0, maxScroll(), scrollOffset);
    ensureCursorVisible();
    placeTempoEditor();
}

void SongTrackerComponent::ensureCursorVisible()
{
    if (viewModel == nullptr || rowsArea.isEmpty() || (! viewModel->isAtEndRow() && viewModel->currentStepIndex() < 0))
        return;
    // Scrolls by the least amount that shows the row. With 20 pixel rows in a 100 pixel area at
    // offset 0, row 7 spans 140 to 160, so the offset becomes 60.
    const auto y = cursorRowIndex() * rowHeight;
    if (y < scrollOffset)
        scrollOffset = y;
    if (y + rowHeight > scrollOffset + rowsArea.getHeight())
        scrollOffset = y + rowHeight - rowsArea.getHeight();
    scrollOffset = juce::jlimit (0, maxScroll(), scrollOffset);
}

// Keeps an open editor on its step after a scroll, resize or model change. If the step is gone or
// its cell is no longer fully inside the list, the editor closes and its text is dropped.
void SongTrackerComponent::placeTempoEditor()
{
    if (! tempoEditor.isVisible())
        return;
    const auto row = viewModel != nullptr ? viewModel->indexOfStep (tempoEditStepId) : -1;
    const auto cell = cellBounds (3, row);
    if (row < 0 || ! rowsArea.contains (cell))
    {
        hideTempoEditor();
        return;
    }
    tempoEditor.setBounds (cell);
}

void SongTrackerComponent::trackerChanged()
{
    ensureCursorVisible();
    placeTempoEditor();
    repaint();
}

void SongTrackerComponent::timerCallback()
{
    // Polls every 16 ms but repaints only when the playing step changes; -1 stands for none.
    const auto playing = playingStepProvider ? playingStepProvider() : -1;
    if (playing != lastPlayingStep)
    {
        lastPlayingStep = playing;
        repaint();
    }
}

//==============================================================================
void SongTrackerComponent::openTempoEditor (int stepId, int row)
{
    // The row must still be the one the id resolves to; a mismatched pair is refused, so the
    // editor cannot open over another step's cell.
    if (viewModel == nullptr || ! viewModel->isTempoEditable() || viewModel->indexOfStep (stepId) < 0 || row != viewModel->indexOfStep (stepId))
        return;
    const auto cell = cellBounds (3, row).getIntersection (rowsArea);
    if (cell.isEmpty())
        return;

    tempoEditStepId = stepId;
    // Kept for commitTempoEditor() to compare with. A tempo of 93.456 is shown as "93.46", and
    // confirming it untouched must not store the rounded value as an override.
    tempoEditInitialText = juce::String (viewModel->buildRows()[static_cast<size_t> (row)].tempo, 2);
    tempoEditor.setBounds (cell);
    tempoEditor.setText (tempoEditInitialText, false);
    tempoEditor.setVisible (true);
    tempoEditor.toFront (false);
    if (isShowing())
        tempoEditor.grabKeyboardFocus();
    tempoEditor.moveCaretToEnd();
}

// Reached from Return and from focus loss, and hiding the editor can itself cause a focus loss.
// The visibility check makes such a second call harmless.
void SongTrackerComponent::commitTempoEditor()
{
    if (! tempoEditor.isVisible())
        return;

    // Text and id are copied and the editor is closed before the model is touched, so
    // trackerChanged() finds no open editor to place.
    const auto text = tempoEditor.getText().trim();
    const auto stepId = tempoEditStepId;
    tempoEditor.setVisible (false);
    tempoEditStepId = 0;

    // At most one dot is accepted: "90" and "90.5" pass, "9.0.5" is ignored. A positive number
    // sets the tempo, empty text removes an existing override, and anything else, such as "abc" or
    // "0", leaves the step alone.
    if (viewModel != nullptr && text != tempoEditInitialText && text.indexOfChar ('.') == text.lastIndexOfChar ('.'))
        if (const auto step = viewModel->readStep (stepId))
        {
            if (text.isNotEmpty() && text.getDoubleValue() > 0.0)
            {
                // setStepTempo() takes no step id, so the cursor is first put on the step that was
                // being edited.
                viewModel->setCursor (stepId, SongTrackerViewModel::tempoColumn);
                viewModel->setStepTempo (text.getDoubleValue());
            }
            else if (text.isEmpty() && step->bpmOverride.has_value())
            {
                viewModel->setCursor (stepId, SongTrackerViewModel::tempoColumn);
                viewModel->clearStepTempo();
            }
        }

    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void SongTrackerComponent::hideTempoEditor()
{
    tempoEditStepId = 0;
    tempoEditor.setVisible (false);
    repaint();
}

// Needs a non-null viewModel, which mouseDown() has checked. The choice arrives later through the
// callback, long after this method has returned.
void SongTrackerComponent::showSegmentMenu (int stepId, juce::Rectangle<int> cell)
{
    const auto step = viewModel->readStep (stepId);
    if (! step.has_value())
        return;

    auto menu = buildSegmentMenu (viewModel->usedSegments(), step->segmentRef);
    menu.setLookAndFeel (&menuLookAndFeel);
    const auto shown = cell.getIntersection (rowsArea);
    juce::WeakReference<SongTrackerComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea (localAreaToGlobal (shown))
                            .withMinimumWidth (shown.getWidth())
                            .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                        [self, stepId] (int result)
                        {
                            auto* view = self.get();
                            // 0 means the menu was dismissed. Ids 1 to 100 map to segments 0 to
                            // 99, which keeps out the 101 placeholder.
                            if (view == nullptr || ! view->isVisible() || view->viewModel == nullptr || result < 1 || result > 100)
                                return;
                            // The step is read again by id because it may have been deleted or
                            // changed while the menu was open; choosing the segment it already has
                            // makes no edit.
                            const auto now = view->viewModel->readStep (stepId);
                            if (! now.has_value() || now->segmentRef == result - 1)
                                return;
                            view->viewModel->setCursor (stepId, 0);
                            view->viewModel->assignSegment (result - 1);
                        });
}

//==============================================================================
void SongTrackerComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto overClose = closeButton.contains (e.getPosition());
    const auto overPlay = playButton.contains (e.getPosition());
    // Repaints a button only when the pointer enters or leaves it, not on each move.
    if (overClose != closeHovered)
    {
        closeHovered = overClose;
        repaint (closeButton);
    }
    if (overPlay != playHovered)
    {
        playHovered = overPlay;
        repaint (playButton);
    }
}

void SongTrackerComponent::mouseDown (const juce::MouseEvent& e)
{
    repaint();
    const auto at = e.getPosition();
    // Comes first, so that a press taken for assignment does not also trigger the button under it.
    if (handleAssignPress (e))
        return;
    if (closeButton.contains (at))
        return close();
    if (switchLayout.graphic.contains (at))
    {
        if (onShowTimeline)
            onShowTimeline();
        return;
    }
    if (playButton.contains (at))
    {
        if (onTogglePlay)
            onTogglePlay();
        return;
    }
    // Close, the view switch and Play work without a model; everything below needs one.
    if (viewModel == nullptr)
        return;

    auto& m = *viewModel;
    const auto side = [&m] (int delta)
    {
        if (m.isEditing())
            m.adjustCell (delta);
        else
            m.moveColumn (delta);
    };
    if (songPrev.contains (at) || songNext.contains (at))
        m.selectSongByDelta (songPrev.contains (at) ? -1 : 1);
    else if (undoButton.contains (at))
        m.undo();
    else if (redoButton.contains (at))
        m.redo();
    else if (insertButton.contains (at))
        m.insertStep();
    else if (deleteButton.contains (at))
        m.deleteStep();
    else if (leftButton.contains (at) || rightButton.contains (at))
        side (leftButton.contains (at) ? -1 : 1);
    else if (upButton.contains (at) || downButton.contains (at))
    {
        if (! m.isEditing())
            m.moveRow (upButton.contains (at) ? -1 : 1);
    }
    else if (enterButton.contains (at))
        m.commitOrAdvance();
    else if (const auto row = rowAt (at.y), column = columnAt (at.x); row >= 0 && column >= 0)
    {
        // Must be handled before the buildRows() lookup, as the end row has no entry there.
        if (row == m.stepCount())
        {
            m.appendStep();
            return;
        }
        const auto stepId = m.buildRows()[static_cast<size_t> (row)].stepId;
        // The model has no column for the step number, so its columns are one lower: tempo goes
        // from 3 to 2 and mix from 6 to 5. A click on the step number gives -1, which is clamped
        // to 0, the segment column.
        m.setCursor (stepId, juce::jlimit (0, 5, column - 1));
        if (column == 1)
            showSegmentMenu (stepId, cellBounds (column, row));
        else if (column == 3 && m.isTempoEditable())
            openTempoEditor (stepId, row);
        else
            m.beginEdit();
    }
}

void SongTrackerComponent::mouseUp (const juce::MouseEvent&)
{
    repaint();
}

void SongTrackerComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The editor is a separate component that would not move with the rows, so it is committed
    // before scrolling.
    commitTempoEditor();
    if (contentHeight() <= rowsArea.getHeight())
        return;
    // A deltaY of 0.1 with 20 pixel rows gives 6 pixels; a positive delta moves towards the top.
    const auto d = static_cast<int> (std::nearbyint (static_cast<double> (rowHeight) * wheel.deltaY * 3.0));
    const auto next = juce::jlimit (0, maxScroll(), scrollOffset - d);
    if (next != scrollOffset)
    {
        scrollOffset = next;
        repaint();
    }
}

bool SongTrackerComponent::keyPressed (const juce::KeyPress& key)
{
    // Escape is used up in stages: help first, then a running edit, and only then does it close
    // the tracker.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto plain = noModifiers (key);
    if (plain && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (viewModel != nullptr && viewModel->isEditing())
            viewModel->cancelEdit();
        else
            close();
        return true;
    }
    if (viewModel == nullptr)
        return false;

    auto& m = *viewModel;
    const auto character = key.getTextCharacter();
    // Brackets, and the digits below, are matched by character before the modifier check, because
    // some keyboard layouts need Shift or AltGr to type them.
    if (character == '[' || character == ']')
    {
        m.selectSongByDelta (character == '[' ? -1 : 1);
        return true;
    }
    const auto ctrlOnly = key.getModifiers().isCtrlDown() && ! key.getModifiers().isShiftDown() && ! key.getModifiers().isAltDown();
    if (ctrlOnly && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
    {
        m.reorderStep (key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1);
        return true;
    }
    if ((character >= '0' && character <= '9') || character == '-' || character == '.')
    {
        m.typeCharacter (character);
        return true;
    }
    if (! plain)
        return false;

    if (key.isKeyCode (juce::KeyPress::spaceKey))
    {
        if (onTogglePlay)
            onTogglePlay();
    }
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        m.cursorLeft();
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        m.cursorRight();
    else if (key.isKeyCode (juce::KeyPress::upKey))
        m.cursorUp();
    else if (key.isKeyCode (juce::KeyPress::downKey))
        m.cursorDown();
    else if (key.isKeyCode (juce::KeyPress::returnKey))
        m.commitOrAdvance();
    else if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        // Tab moves one column on in either case; an edit is committed first.
        if (m.isEditing())
            m.commitOrAdvance();
        m.moveColumn (1);
    }
    else if (key.isKeyCode (juce::KeyPress::backspaceKey) || key.isKeyCode (juce::KeyPress::deleteKey))
    {
        // With typed text this erases one character. During an edit without typed text it does
        // nothing, though the key still counts as handled, so the step cannot be deleted by
        // erasing too far.
        if (m.hasTypedText())
            m.eraseLastCharacter();
        else if (! m.isEditing())
            m.deleteStep();
    }
    else if (key.isKeyCode (juce::KeyPress::insertKey))
        m.insertStep();
    else
        return false;
    return true;
}
} // namespace tulo
