/*
 * Runs the song timeline view: it lays out the controls, turns mouse, key and text input into
 * calls on the view model, and redraws when the model or the playhead changes. Steps are addressed
 * by identity, and the block list is fetched again whenever it is needed, so no block data is kept
 * between events. A drag only records a target, which mouseUp applies as one change. open() and
 * close() bracket the timer, the registration of assignable controls and the drag state. The tempo
 * editor is a child that stays hidden until the tempo value is pressed.
 */
#include "ui/sequencer/SongTimelineComponent.h"

#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpToggleButton.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int timerMs = 16;
    constexpr int labelColumn = 38;
    // Together with labelColumn this makes the 90 px that blockGeometry keeps free of blocks.
    constexpr float addBlockHit = 52.0f;

    // Cuts a 30 px high cell at x and moves x past it and its gap, so the order of the calls in
    // resized() is the order on screen.
    juce::Rectangle<int> take (int& x, int y, int width, int gapAfter)
    {
        const juce::Rectangle<int> r (x, y, width, 30);
        x += width + gapAfter;
        return r;
    }

    // Advances x by 68 plus the value width and the gap: a 44 px value with a gap of 8 takes 120
    // px.
    SongTimelineComponent::Stepper takeStepper (int& x, int y, int valueWidth, int gapAfter)
    {
        SongTimelineComponent::Stepper s;
        s.left = take (x, y, 30, 4);
        s.value = take (x, y, valueWidth, 4);
        s.right = take (x, y, 30, gapAfter);
        return s;
    }

    // Key presses with a modifier are left unhandled by keyPressed, so they can travel on to a
    // parent.
    bool plainKey (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    }
} // namespace

void styleSongTempoEditor (juce::TextEditor& editor, float fontHeight)
{
    const juce::Colour ink (0xff1a3a35);
    // Six characters fit a tempo such as 120.00. The filter works on single characters and so
    // admits a second point, which commitTempoEditor rejects.
    editor.setInputRestrictions (6, "0123456789.");
    editor.setFont (juce::Font (fontHeight));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff459a90));
    editor.setColour (juce::TextEditor::textColourId, ink);
    editor.setColour (juce::CaretComponent::caretColourId, ink);
    editor.setColour (juce::TextEditor::highlightedTextColourId, ink);
    editor.setColour (juce::TextEditor::highlightColourId, ink.withAlpha (static_cast<juce::uint8> (0x40)));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
}

SongTimelineComponent::SongTimelineComponent()
{
    setWantsKeyboardFocus (true);
    helpButton = std::make_unique<help::HelpToggleButton>();
    addAndMakeVisible (*helpButton);
    addChildComponent (tempoEditor);
    styleSongTempoEditor (tempoEditor, 12.0f);
    tempoEditor.setJustification (juce::Justification::centred);
    tempoEditor.setIndents (4, 0);
    tempoEditor.onReturnKey = [this]
    { commitTempoEditor(); };
    tempoEditor.onFocusLost = [this]
    { commitTempoEditor(); };
    // The editor is hidden before the focus moves, so the commit set off by the focus loss finds
    // it invisible and applies nothing.
    tempoEditor.onEscapeKey = [this]
    {
        hideTempoEditor();
        if (isShowing())
            grabKeyboardFocus();
    };
}

SongTimelineComponent::~SongTimelineComponent()
{
    // The attached actions capture this, so they are detached before the members go away.
    controlRegistration.detach();
    stopTimer();
    if (viewModel != nullptr)
        viewModel->removeListener (this);
}

void SongTimelineComponent::setViewModel (SongTimelineViewModel* model)
{
    if (model == viewModel)
        return;
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    // The model is not owned, yet the destructor calls it: it must outlive this component or be
    // replaced with null first.
    viewModel = model;
    if (viewModel != nullptr)
        viewModel->addListener (this);
    repaint();
}

void SongTimelineComponent::open()
{
    if (viewModel != nullptr)
        viewModel->clearSelection();
    dragMode = 0;
    pressedStepId = 0;
    dropTarget = -1;
    // The value timerCallback also uses when there is no tick provider.
    playheadTick = -1;
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
    // Showing a component does not lay it out again, so the cells are refreshed here explicitly.
    resized();
    startTimer (timerMs);
    repaint();
    if (controlRegistry != nullptr)
    {
        buildAssignHotspots();
        controlRegistration.attach (controlRegistry, buildAssignDescriptors());
    }
}

void SongTimelineComponent::close()
{
    dropTarget = -1;
    dragMode = 0;
    pressedStepId = 0;
    // Cleared before the editor is hidden, so a commit triggered by the focus loss has no step to
    // change; text still open here is discarded.
    tempoEditStepId = 0;
    tempoEditor.setVisible (false);
    setVisible (false);
    stopTimer();
    controlRegistration.detach();
    // Called last, when the view is already hidden, stopped and detached.
    if (onClose)
        onClose();
}

void SongTimelineComponent::postClose()
{
    // close() detaches the registration through which the assigned close action runs, so it is
    // left to a later message. The component may be deleted before that message arrives, hence the
    // SafePointer.
    juce::Component::SafePointer<SongTimelineComponent> self (this);
    juce::MessageManager::callAsync ([self]
                                     {
                                         if (self != nullptr)
                                             self->close(); });
}

// True guarantees a model as well as a block, which the nudge methods rely on when they
// dereference viewModel. False covers no model, no selection (identity 0) and a selected identity
// that is no longer among the blocks; the argument is then left untouched.
bool SongTimelineComponent::getSelectedBlock (TimelineBlock& block) const
{
    if (viewModel == nullptr || viewModel->getSelectedStepId() == 0)
        return false;
    for (const auto& b : viewModel->buildBlocks())
        if (b.stepId == viewModel->getSelectedStepId())
        {
            block = b;
            return true;
        }
    return false;
}

//==============================================================================
void SongTimelineComponent::nudgeRepeat (int delta)
{
    // The sum is passed on without a limit here: a repeat of 1 nudged down sends 0 to the model.
    if (TimelineBlock b; getSelectedBlock (b))
        viewModel->setRepeat (b.repeat + delta);
}

void SongTimelineComponent::nudgeTempo (int delta)
{
    if (TimelineBlock b; getSelectedBlock (b) && viewModel->isTempoEditable())
        viewModel->setStepTempo (b.tempo + delta);
}

void SongTimelineComponent::nudgeSwing (int delta)
{
    // By one setting in SP-1200 mode: a nudge of one percent would snap straight back.
    if (TimelineBlock b; getSelectedBlock (b))
        viewModel->nudgeStepSwing (delta);
}

void SongTimelineComponent::nudgeTranspose (int delta)
{
    // A step without a transpose counts as 0, so the first upward nudge sends 1.
    if (TimelineBlock b; getSelectedBlock (b))
        viewModel->setStepTranspose ((b.hasTranspose ? b.transpose : 0) + delta);
}

void SongTimelineComponent::nudgeMix (int delta)
{
    if (TimelineBlock b; getSelectedBlock (b))
        viewModel->changeStepMix (delta);
}

//==============================================================================
void SongTimelineComponent::openTempoEditor()
{
    TimelineBlock b;
    // The value cell can be empty when a very narrow window squeezes the row to nothing.
    if (viewModel == nullptr || ! viewModel->isTempoEditable() || ! getSelectedBlock (b) || tempoStepper.value.isEmpty())
        return;

    tempoEditStepId = b.stepId;
    // Kept to recognise an untouched entry. Without it, opening the editor on 120.456 and leaving
    // it would write back the rounded 120.46.
    tempoEditInitialText = juce::String (b.tempo, 2);
    tempoEditor.setBounds (tempoStepper.value);
    tempoEditor.setFont (juce::Font (12.0f));
    tempoEditor.setText (tempoEditInitialText, false);
    tempoEditor.setVisible (true);
    tempoEditor.toFront (false);
    if (isShowing())
        tempoEditor.grabKeyboardFocus();
    tempoEditor.selectAll();
}

void SongTimelineComponent::commitTempoEditor()
{
    if (! tempoEditor.isVisible())
        return;

    const auto text = tempoEditor.getText().trim();
    const auto stepId = tempoEditStepId;
    // State is copied and the editor hidden before the model is called, so a nested commit caused
    // by the focus change or a notification returns at the visibility test.
    tempoEditor.setVisible (false);
    tempoEditStepId = 0;

    // The entry counts only for the step it was opened on. The two searches agree for no point
    // (both -1) or one point, and differ for 1.2.3, which is dropped.
    if (viewModel != nullptr && stepId != 0 && stepId == viewModel->getSelectedStepId() && text != tempoEditInitialText
        && text.indexOfChar ('.') == text.lastIndexOfChar ('.'))
    {
        // Empty text removes the step's own tempo. A lone point or a zero parses as 0 and changes
        // nothing.
        if (text.isEmpty())
            viewModel->clearStepTempo();
        else if (const auto bpm = text.getDoubleValue(); bpm > 0.0)
            viewModel->setStepTempo (bpm);
    }

    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void SongTimelineComponent::hideTempoEditor()
{
    tempoEditStepId = 0;
    tempoEditor.setVisible (false);
    repaint();
}

//==============================================================================
ViewSwitchLayout::ViewSwitchLayout (int right, int top)
{
    // Placed from right to left with 12 px gaps. With right = 700 and label widths of 60 and 50,
    // the tracker label spans 640 to 690, the graphic 582 to 628 and the timeline label 510 to
    // 570.
    const juce::Font font (16.0f);
    const auto wT = juce::roundToInt (font.getStringWidthFloat ("Timeline"));
    const auto wK = juce::roundToInt (font.getStringWidthFloat ("Tracker"));
    trackerLabel = { right - 10 - wK, top + 2, wK, 42 };
    graphic = { right - wK - 68, top + 2, 46, 42 };
    timelineLabel = { right - wK - wT - 80, top + 2, wT, 42 };
}

ViewSwitchLayout SongTimelineComponent::getSwitchLayout() const
{
    return { helpArea.getX(), 0 };
}

void SongTimelineComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto inset = closeCornerInset (*this);
    closeButton = { w - inset - 46, 8, 30, 30 };
    helpArea = { w - inset - 84, 8, 30, 30 };
    helpButton->setBounds (helpArea);

    const auto innerWidth = juce::jmax (0, w - 32);
    const auto rowY = 72;
    auto x = 16;
    undoButton = take (x, rowY, 30, 4);
    redoButton = take (x, rowY, 30, 16);
    segmentStepper = takeStepper (x, rowY, 44, 8);
    insertButton = take (x, rowY, 30, 6);
    deleteButton = take (x, rowY, 30, 18);
    repeatStepper = takeStepper (x, rowY, 40, 10);
    tempoStepper = takeStepper (x, rowY, 62, 10);
    swingStepper = takeStepper (x, rowY, 50, 10);
    transposeStepper = takeStepper (x, rowY, 48, 10);
    mixStepper = takeStepper (x, rowY, 84, 0);

    // A window narrower than the row squeezes it, so the Mix stepper is never cut off.
    if (const auto natural = x - 16; natural > innerWidth && natural > 0)
    {
        // The full row is 948 px wide, so squeezing starts below a window width of 980. At 506 the
        // factor is 0.5, and the redo button moves from 50..80 to 33..48. Both edges are scaled
        // from the left margin, so rounding does not add up along the row.
        const auto factor = static_cast<float> (innerWidth) / static_cast<float> (natural);
        const auto squeeze = [factor] (juce::Rectangle<int>& r)
        {
            const auto left = 16 + juce::roundToInt (static_cast<float> (r.getX() - 16) * factor);
            const auto right = 16 + juce::roundToInt (static_cast<float> (r.getRight() - 16) * factor);
            r = { left, r.getY(), juce::jmax (0, right - left), r.getHeight() };
        };
        for (auto* r : { &undoButton, &redoButton, &insertButton, &deleteButton })
            squeeze (*r);
        for (auto* s : { &segmentStepper, &repeatStepper, &tempoStepper, &swingStepper, &transposeStepper, &mixStepper })
        {
            squeeze (s->left);
            squeeze (s->value);
            squeeze (s->right);
        }
    }

    // The height between the control row and the bottom margin, h - 118. The frame gives up 64 of
    // it: an 8 px gap above and 56 for the play band. A height of 482 puts the frame at 110 to 410
    // and the band at 410 to 466.
    const auto rest = juce::jmax (0, h - 32 - (rowY + 30 - 16));
    const auto frameHeight = juce::jmax (0, rest - 64);
    frame = { 16, rowY + 30 + 8, innerWidth, frameHeight };
    const juce::Rectangle<int> playBand (16, frame.getBottom(), innerWidth, juce::jmin (56, rest));
    playButton = juce::Rectangle<int> (44, 44).withCentre (playBand.getCentre());

    const auto content = frame.reduced (10);
    // The lanes take their 96 px first; in a short window the block area shrinks to zero before
    // they do.
    const auto lanes = juce::jmin (96, content.getHeight());
    laneArea = content.withTrimmedTop (content.getHeight() - lanes);
    blockArea = content.withHeight (juce::jmax (0, content.getHeight() - lanes - 8));

    if (tempoEditor.isVisible())
        tempoEditor.setBounds (tempoStepper.value);
}

SongTimelineComponent::Geometry SongTimelineComponent::blockGeometry (const std::vector<TimelineBlock>& blocks) const
{
    Geometry g;
    std::int64_t total = 0;
    // Counting at least one tick per block, and at least one in total, keeps the division below
    // valid for an empty song.
    for (const auto& b : blocks)
        total += juce::jmax<std::int64_t> (1, b.lengthTicks);

    // With a 490 px area and blocks of 384 and 1152 ticks, 400 px are shared by 1536 ticks: the
    // blocks advance by 100 and 300 px, and the add block starts at 438.
    g.scale = juce::jmax (1.0, static_cast<double> (blockArea.getWidth() - 90)) / static_cast<double> (juce::jmax<std::int64_t> (1, total));
    auto x = static_cast<float> (blockArea.getX() + labelColumn);
    for (const auto& b : blocks)
    {
        // The minimum keeps a very short block visible and clickable.
        const auto advance = juce::jmax (4.0f, static_cast<float> (static_cast<double> (b.lengthTicks) * g.scale));
        g.left.push_back (x);
        g.advance.push_back (advance);
        x += advance;
    }
    g.addLeft = x;
    return g;
}

// Returns a block index, the number of blocks for the add block, or -1. Only x is tested, so a
// drag keeps its target when the pointer leaves the row vertically. A shared edge belongs to the
// block on its right.
int SongTimelineComponent::blockAt (const Geometry& geometry, float x) const
{
    for (size_t i = 0; i < geometry.left.size(); ++i)
        if (x >= geometry.left[i] && x < geometry.left[i] + geometry.advance[i])
            return static_cast<int> (i);
    if (x >= geometry.addLeft && x < geometry.addLeft + addBlockHit)
        return static_cast<int> (geometry.left.size());
    return -1;
}

juce::Rectangle<float> SongTimelineComponent::blockPlayButton (const Geometry& geometry, int index) const
{
    const auto width = geometry.advance[static_cast<size_t> (index)] - 2.0f;
    // An empty rectangle contains no point, so callers need no separate test for a block too small
    // for the button.
    if (width < 32.0f || blockArea.getHeight() < 96)
        return {};
    const auto centreX = geometry.left[static_cast<size_t> (index)] + width * 0.5f;
    const auto centreY = static_cast<float> (blockArea.getBottom()) - 27.0f;
    return juce::Rectangle<float> (24.0f, 24.0f).withCentre ({ centreX, centreY });
}

//==============================================================================
void SongTimelineComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto overClose = closeButton.contains (e.getPosition());
    const auto overPlay = playButton.contains (e.getPosition());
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

// Needs a model; mouseDown tests for one first. True means the press is used up. Undo, redo,
// insert, delete and the segment arrows work without a selection, the other steppers need one. A
// press above the frame that hits nothing is also used up, while one inside the frame goes on to
// the blocks.
bool SongTimelineComponent::pressControls (juce::Point<int> at)
{
    auto& m = *viewModel;
    if (undoButton.contains (at))
        m.undo();
    else if (redoButton.contains (at))
        m.redo();
    else if (insertButton.contains (at))
        m.insertStep();
    else if (deleteButton.contains (at))
        m.deleteSelectedStep();
    else if (segmentStepper.left.contains (at) || segmentStepper.right.contains (at))
        m.cycleSegment (segmentStepper.left.contains (at) ? -1 : 1);
    else if (m.getSelectedStepId() == 0)
        return at.y < frame.getY();
    else if (repeatStepper.left.contains (at) || repeatStepper.right.contains (at))
        nudgeRepeat (repeatStepper.left.contains (at) ? -1 : 1);
    else if (tempoStepper.left.contains (at) || tempoStepper.right.contains (at))
        nudgeTempo (tempoStepper.left.contains (at) ? -1 : 1);
    else if (tempoStepper.value.contains (at))
        openTempoEditor();
    else if (swingStepper.left.contains (at) || swingStepper.right.contains (at))
        nudgeSwing (swingStepper.left.contains (at) ? -1 : 1);
    else if (swingStepper.value.contains (at))
        m.setStepSwing (-1.0);
    else if (transposeStepper.left.contains (at) || transposeStepper.right.contains (at))
        nudgeTranspose (transposeStepper.left.contains (at) ? -1 : 1);
    else if (transposeStepper.value.contains (at))
        m.clearStepTranspose();
    else if (mixStepper.left.contains (at) || mixStepper.right.contains (at))
        nudgeMix (mixStepper.left.contains (at) ? -1 : 1);
    else
        return at.y < frame.getY();
    return true;
}

void SongTimelineComponent::mouseDown (const juce::MouseEvent& e)
{
    repaint();
    pressPoint = e.getPosition();
    dragMode = 0;
    dropTarget = -1;

    if (handleAssignPress (e))
        return;
    if (closeButton.contains (pressPoint))
    {
        close();
        return;
    }
    if (getSwitchLayout().graphic.contains (pressPoint))
    {
        if (onShowTracker)
            onShowTracker();
        return;
    }
    if (playButton.contains (pressPoint))
    {
        if (onTogglePlay)
            onTogglePlay();
        return;
    }
    // The order matters: the null test protects pressControls, which dereferences the model.
    if (viewModel == nullptr || pressControls (pressPoint) || ! blockArea.contains (pressPoint))
        return;

    const auto blocks = viewModel->buildBlocks();
    const auto geometry = blockGeometry (blocks);
    const auto x = static_cast<float> (pressPoint.x);
    const auto index = blockAt (geometry, x);
    if (index < 0)
        return;
    if (index == static_cast<int> (blocks.size()))
    {
        viewModel->addStep();
        return;
    }

    const auto& block = blocks[static_cast<size_t> (index)];
    // Tested before the selection, so playing from a block neither selects it nor starts a drag.
    if (block.playable && blockPlayButton (geometry, index).contains (pressPoint.toFloat()))
    {
        if (onPlayFromStep)
            onPlayFromStep (index);
        return;
    }

    viewModel->selectStep (block.stepId);
    pressedStepId = block.stepId;
    pressRepeat = block.repeat;
    grabOffset = pressPoint.x - juce::roundToInt (geometry.left[static_cast<size_t> (index)]);
    dragX = pressPoint.x;
    const auto end = geometry.left[static_cast<size_t> (index)] + geometry.advance[static_cast<size_t> (index)];
    // The last 10 px of a block are the handle for changing its repeat. dragMode is 0 for a press,
    // 1 for moving the step and 2 for changing the repeat.
    if (x >= end - 10.0f && x <= end + 2.0f)
        dragMode = 2;
}

void SongTimelineComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (viewModel == nullptr || pressedStepId == 0)
        return;

    if (dragMode == 0)
    {
        // Truncation means the pointer must travel 7 px before a press becomes a move, so a shaky
        // click does not reorder steps. A repeat drag skips this test.
        if (static_cast<int> (e.getPosition().getDistanceFrom (pressPoint)) <= 6)
            return;
        dragMode = 1;
    }

    const auto blocks = viewModel->buildBlocks();
    const auto geometry = blockGeometry (blocks);
    if (dragMode == 1)
    {
        dragX = e.getPosition().x;
        const auto index = blockAt (geometry, static_cast<float> (dragX));
        // Dropping on the add block means the last position. Outside the row the previous target
        // stays.
        if (index >= 0)
            dropTarget = juce::jmin (index, static_cast<int> (blocks.size()) - 1);
    }
    else
    {
        for (const auto& b : blocks)
            if (b.stepId == pressedStepId)
            {
                // The width of one repeat, at least 8 px. A 100 px block with 4 repeats has a unit
                // of 25: dragging 60 px right gives 2.4, rounded to 2, so the target is 6.
                // Dragging far left stops at 1.
                const auto unit = juce::jmax (8.0, static_cast<double> (b.lengthTicks) / juce::jmax (1, b.repeat) * geometry.scale);
                const auto steps = std::nearbyint (static_cast<double> (e.getPosition().x - pressPoint.x) / unit);
                dropTarget = juce::jmax (1, pressRepeat + static_cast<int> (steps));
            }
    }
    repaint();
}

void SongTimelineComponent::mouseUp (const juce::MouseEvent&)
{
    repaint();
    if (viewModel != nullptr && pressedStepId != 0)
    {
        // dropTarget is a repeat count in mode 2 and a block index in mode 1. It is still -1 if
        // the pointer never moved, so a plain click only selects.
        if (dragMode == 2 && dropTarget >= 1)
            viewModel->setRepeat (dropTarget);
        else if (dragMode == 1 && dropTarget >= 0)
            viewModel->moveSelectedStep (dropTarget);
    }
    dragMode = 0;
    pressedStepId = 0;
    dropTarget = -1;
    repaint();
}

bool SongTimelineComponent::keyPressed (const juce::KeyPress& key)
{
    // Help gets Escape first, so leaving help does not also close the timeline.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    if (! plainKey (key))
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::spaceKey))
    {
        if (onTogglePlay)
            onTogglePlay();
        return true;
    }
    // Without a selection the key is reported as unhandled.
    if ((key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey)) && viewModel != nullptr
        && viewModel->getSelectedStepId() != 0)
    {
        viewModel->deleteSelectedStep();
        return true;
    }
    return false;
}

void SongTimelineComponent::timerCallback()
{
    const auto tick = songTickProvider ? songTickProvider() : -1;
    // The timer runs about 60 times a second, so repainting is limited to ticks that differ.
    if (tick != playheadTick)
    {
        playheadTick = tick;
        repaint();
    }
}

void SongTimelineComponent::timelineChanged()
{
    // The open entry belongs to one step; when the selection moves elsewhere it is dropped, not
    // committed.
    if (tempoEditor.isVisible() && (viewModel == nullptr || tempoEditStepId != viewModel->getSelectedStepId()))
    {
        tempoEditStepId = 0;
        tempoEditor.setVisible (false);
    }
    repaint();
}
} // namespace tulo
