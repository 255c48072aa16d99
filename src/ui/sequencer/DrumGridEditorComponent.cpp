/*
 * Runs a drum grid and piano roll editor as a JUCE component, delegating geometry, selection, hit
 * edits, gestures, painting, tempo and swing entry and action registration to parts built in the
 * constructor. The parts are handed the same viewState and services objects, and many public
 * methods just forward to one of them. Logic kept here covers layout, zoom and scroll, opening and
 * closing, mode switches and the playhead. resized() fills viewState->areas, which the scroll
 * limits and row reveals depend on, so layout has to come before scrolling. While the editor is
 * open a timer polls tempo, song position and transport, and repaints what changed.
 */
#include "DrumGridEditorComponent.h"

#include "engine/transport/InternalTransportSource.h"
#include "state/IPadManager.h"
#include "state/SequencerModel.h"
#include "ui/dialogs/DialogLook.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/sequencer/DrumGridAssign.h"
#include "ui/sequencer/DrumGridDrawing.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridGestures.h"
#include "ui/sequencer/DrumGridHitEdits.h"
#include "ui/sequencer/DrumGridHitWaveforms.h"
#include "ui/sequencer/DrumGridPainter.h"
#include "ui/sequencer/DrumGridPlaybackRecompile.h"
#include "ui/sequencer/DrumGridSelection.h"
#include "ui/sequencer/DrumGridTempoSwing.h"
#include "ui/sequencer/LaneZoomSliderLookAndFeel.h"

#include <cmath>

namespace tulo
{
// Later parts are built from earlier ones, as geometry is from viewState and services. C++
// initialises members in the order the class declares them, not the order of this list, so the
// declarations must keep these dependencies in sequence.
DrumGridEditorComponent::DrumGridEditorComponent()
    : services (std::make_unique<DrumGridEditorServices>()),
      viewState (std::make_unique<DrumGridViewState>()),
      hitWaveforms (std::make_unique<DrumGridHitWaveforms>()),
      geometry (std::make_unique<DrumGridGeometry> (*viewState, *services)),
      selection (std::make_unique<DrumGridSelection> (*this, *geometry, *services)),
      edits (std::make_unique<DrumGridHitEdits> (*this, *services, *geometry, *selection))
{
    setWantsKeyboardFocus (true);
    setVisible (false);

    // The entry fields are the first children, as the other controls are added after them.
    tempoSwing = std::make_unique<DrumGridTempoSwing> (*this, *services, *viewState, *edits);

    // The hooks send gesture results back through this component's own setters, so a drag gets the
    // same clamping, scroll bar update and repaint as a scroll bar or timer does.
    DrumGridGestures::Hooks hooks;
    hooks.setRowScroll = [this] (int px)
    { setRowScroll (px); };
    hooks.setTimeScroll = [this] (int px)
    { setTimeScroll (px); };
    hooks.setLaneScale = [this] (int index, float scale)
    { setLaneScale (index, scale); };
    // New row heights change how far the rows can scroll, so a layout pass runs first to clamp
    // rowScroll and refresh the bars. The playhead is then marked stale so that the next timer
    // tick redraws it in full.
    hooks.rowHeightsChanged = [this]
    {
        resized();
        markPlayheadStale();
        repaint();
    };
    hooks.setTempo = [this] (double bpm)
    { setTempoFromUi (bpm); };
    hooks.openTempoEditor = [this]
    { openTempoEditor(); };
    // Edits made during a drag go through request() on this object instead of calling
    // notifyHitsChanged() directly. close() flushes it after cancelling the gesture.
    playbackRecompile = std::make_unique<DrumGridPlaybackRecompile> ([this]
                                                                     { services->notifyHitsChanged(); });
    hooks.hitsChangedWhileDragging = [this]
    { playbackRecompile->request(); };
    // Takes selection and edits by reference and receives the hooks by move, so hooks must be
    // completely filled in before this line and not used after it.
    gestures = std::make_unique<DrumGridGestures> (*this, *viewState, *geometry, *services, *selection, *edits, std::move (hooks));

    using Grid = editorActionKey::Grid;
    // Binds the grid action keys to editor operations. Paired prev/next and in/out keys share one
    // method and differ only in the sign passed, such as zoomTime (1) and zoomTime (-1).
    DrumGridAssign::Actions actions;
    actions.triggers = {
        { Grid::playStop, [this]
          { togglePlayStop(); } },
        { Grid::record, [this]
          { toggleRecording(); } },
        { Grid::mode, [this]
          { toggleMode(); } },
        { Grid::segmentPrev, [this]
          { stepSegment (-1); } },
        { Grid::segmentNext, [this]
          { stepSegment (1); } },
        { Grid::lengthPrev, [this]
          { stepLength (-1); } },
        { Grid::lengthNext, [this]
          { stepLength (1); } },
        { Grid::zoomIn, [this]
          { zoomTime (1); } },
        { Grid::zoomOut, [this]
          { zoomTime (-1); } },
        { Grid::clear, [this]
          { clearSegment(); } },
        { Grid::copy, [this]
          { copySegment(); } },
        { Grid::paste, [this]
          { pasteSegment(); } },
        { Grid::undo, [this]
          { undo(); } },
        { Grid::redo, [this]
          { redo(); } },
    };
    actions.setTempo = [this] (double bpm)
    { setTempoFromUi (bpm); };
    actions.tempo = [this]
    { return currentTempo(); };
    assign = std::make_unique<DrumGridAssign> (*this, *viewState, std::move (actions));

    // Built after gestures and hitWaveforms because it is given both dereferenced; moving it up
    // would dereference empty pointers.
    painter = std::make_unique<DrumGridPainter> (*services, *viewState, *geometry, *selection, *gestures, *hitWaveforms);

    // addChildComponent() leaves the bars hidden, and auto-hide is off, so updateRowScrollBar()
    // and updateTimeScrollBar() alone decide here when each one shows.
    for (auto* bar : { &rowScrollBar, &timeScrollBar })
    {
        addChildComponent (*bar);
        bar->addListener (this);
        bar->setAutoHide (false);
        bar->setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff262626).darker (0.25f));
    }
    rowScrollBar.setColour (juce::ScrollBar::thumbColourId,
                            juce::Colour (0xff333333).brighter (0.35f));
    timeScrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff459a90).withMultipliedBrightness (0.95f));

    menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);

    laneZoomLook = std::make_unique<LaneZoomSliderLookAndFeel>();
    laneZoomSlider.setSliderStyle (juce::Slider::LinearVertical);
    laneZoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    laneZoomSlider.setRange (0.5, 4.0, 0.0);
    // Puts 1.0 at the middle of the travel, so the lower half covers 0.5 to 1 and the upper half 1
    // to 4. Without the skew, 1.0 would sit only a seventh of the way up.
    laneZoomSlider.setSkewFactorFromMidPoint (1.0);
    laneZoomSlider.setValue (1.0, juce::dontSendNotification);
    laneZoomSlider.setDoubleClickReturnValue (true, 1.0);
    laneZoomSlider.setWantsKeyboardFocus (false);
    laneZoomSlider.setTooltip ("Lane height");
    // The slider keeps a plain pointer to this look and feel, which is why the destructor sets it
    // back to null before the members go.
    laneZoomSlider.setLookAndFeel (laneZoomLook.get());
    laneZoomSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff262626).darker (0.35f));
    laneZoomSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xff459a90).withAlpha (0.55f));
    laneZoomSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffdedede));
    // Assigned after the initial setValue(), so no layout work is triggered from inside the
    // constructor.
    laneZoomSlider.onValueChange = [this]
    { setLaneZoom (static_cast<float> (laneZoomSlider.getValue())); };
    addAndMakeVisible (laneZoomSlider);

    helpButton = std::make_unique<help::HelpToggleButton>();
    addAndMakeVisible (*helpButton);
}

// Undoes outside registrations while all the parts still exist. The pad manager is held by raw
// pointer, so it must still be alive here, or have been replaced through setPadManager()
// beforehand.
DrumGridEditorComponent::~DrumGridEditorComponent()
{
    assign->detach();
    stopTimer();
    stopAudition();
    if (services->padManager != nullptr)
        services->padManager->removeListener (this);
    // This closes every open JUCE popup menu in the application, not just menus started from this
    // editor.
    juce::PopupMenu::dismissAllActiveMenus();
    rowScrollBar.removeListener (this);
    timeScrollBar.removeListener (this);
    laneZoomSlider.setLookAndFeel (nullptr);
}

//==============================================================================
const DrumGridEditorServices& DrumGridEditorComponent::getServices() const noexcept { return *services; }

// Replaces the contents of the existing services object rather than the object itself, because the
// parts were constructed with that same object.
void DrumGridEditorComponent::setServices (DrumGridEditorServices newServices)
{
    // Swaps the current manager into newServices, so the assignment below leaves
    // services->padManager as it was. setPadManager() then sees a real change and moves the
    // listener. If the new pointer were assigned directly, setPadManager() would find it already
    // in place, return early and leave this component listening to the old manager.
    auto* manager = std::exchange (newServices.padManager, services->padManager);
    *services = std::move (newServices);
    setPadManager (manager);
}

// Keeps this component registered with at most one manager: it leaves the old one before joining
// the new one. Null is accepted and simply ends the listening, and passing the current manager
// again does nothing.
void DrumGridEditorComponent::setPadManager (IPadManager* manager)
{
    auto*& padManager = services->padManager;
    if (manager == padManager)
        return;
    if (padManager != nullptr)
        padManager->removeListener (this);
    padManager = manager;
    if (padManager != nullptr)
        padManager->addListener (this);
}

void DrumGridEditorComponent::setControlRegistry (ControlRegistry* registry)
{
    assign->setControlRegistry (registry, isVisible());
}

void DrumGridEditorComponent::setMidiAssignController (MidiAssignController* controller)
{
    assign->setMidiAssignController (controller);
}

//==============================================================================
// The operations its parts carry out.
bool DrumGridEditorComponent::isPiano() const noexcept { return viewState->isPiano(); }
int DrumGridEditorComponent::getMode() const noexcept { return viewState->mode; }

int DrumGridEditorComponent::segmentTicks() const { return geometry->segmentTicks(); }
int DrumGridEditorComponent::divisionTicks() const { return geometry->divisionTicks(); }
juce::String DrumGridEditorComponent::divisionLabel (int index) { return DrumGridGeometry::divisionLabel (index); }
float DrumGridEditorComponent::tickToX (int tick) const { return geometry->tickToX (tick); }
int DrumGridEditorComponent::xToTick (int x) const { return geometry->xToTick (x); }
int DrumGridEditorComponent::snapDown (int tick) const { return geometry->snapDown (tick); }
int DrumGridEditorComponent::rowCount() const { return geometry->rowCount(); }
int DrumGridEditorComponent::padForRow (int row) const { return geometry->padForRow (row); }
int DrumGridEditorComponent::rowForHit (const SequencerEvent& hit) const { return geometry->rowForHit (hit); }
int DrumGridEditorComponent::rowTop (int row) const { return geometry->rowTop (row); }
int DrumGridEditorComponent::rowHeight (int row) const { return geometry->rowHeight (row); }
int DrumGridEditorComponent::rowAtOffset (int offset) const { return geometry->rowAtOffset (offset); }
int DrumGridEditorComponent::rowAtY (int y) const { return geometry->rowAtY (y); }
int DrumGridEditorComponent::rowAtYClamped (int y) const { return geometry->rowAtYClamped (y); }
juce::Rectangle<int> DrumGridEditorComponent::rowBounds (int row) const { return geometry->rowBounds (row); }
juce::Rectangle<float> DrumGridEditorComponent::hitRect (const SequencerEvent& hit, int row) const { return geometry->hitRect (hit, row); }
int DrumGridEditorComponent::maxRowScroll() const { return geometry->maxRowScroll(); }
int DrumGridEditorComponent::contentWidth() const { return geometry->contentWidth(); }
int DrumGridEditorComponent::visibleWidth() const { return geometry->visibleWidth(); }
int DrumGridEditorComponent::maxTimeScroll() const { return geometry->maxTimeScroll(); }
int DrumGridEditorComponent::baseRowHeight() const { return geometry->baseRowHeight(); }
bool DrumGridEditorComponent::hasCustomRowHeights() const { return geometry->hasCustomRowHeights(); }
float DrumGridEditorComponent::laneScale (int row) const { return geometry->laneScale (row); }
int DrumGridEditorComponent::currentPad() const { return geometry->currentPad(); }
float DrumGridEditorComponent::currentPadPitch() const { return geometry->currentPadPitch(); }
bool DrumGridEditorComponent::currentPadHasInstrument() const { return geometry->currentPadHasInstrument(); }
float DrumGridEditorComponent::basePitch (const SequencerEvent& hit) const { return geometry->basePitch (hit); }
int DrumGridEditorComponent::pitchClassOfRow (int row) const { return geometry->pitchClassOfRow (row); }
bool DrumGridEditorComponent::isPitchWindowActive() const { return geometry->isPitchWindowActive(); }
bool DrumGridEditorComponent::isRowInPitchWindow (int row) const { return geometry->isRowInPitchWindow (row); }
int DrumGridEditorComponent::clampPianoRow (int row, int keepRow) const { return geometry->clampPianoRow (row, keepRow); }
double DrumGridEditorComponent::ticksPerSecond() const { return geometry->ticksPerSecond(); }
double DrumGridEditorComponent::pitchRatio (float base, const SequencerEvent& hit) const { return geometry->pitchRatio (base, hit); }
int DrumGridEditorComponent::newestShownHitRow() const { return geometry->newestShownHitRow(); }
bool DrumGridEditorComponent::isTrimHandleAt (const SequencerEvent& hit, int x) const { return geometry->isTrimHandleAt (hit, x); }
int DrumGridEditorComponent::laneDividerAt (int x, int y) const { return geometry->laneDividerAt (x, y); }
bool DrumGridEditorComponent::padUsesGate (int pad) const { return geometry->padUsesGate (pad); }
juce::Rectangle<int> DrumGridEditorComponent::padButtonBounds (int row) const { return geometry->padButtonBounds (row); }
juce::Rectangle<int> DrumGridEditorComponent::muteButtonBounds (int row) const { return geometry->muteButtonBounds (row); }
juce::Rectangle<int> DrumGridEditorComponent::soloButtonBounds (int row) const { return geometry->soloButtonBounds (row); }
juce::Rectangle<int> DrumGridEditorComponent::clearButtonBounds (int row) const { return geometry->clearButtonBounds (row); }
juce::Rectangle<int> DrumGridEditorComponent::muteLampBounds (int row) const { return geometry->muteLampBounds (row); }
juce::Rectangle<int> DrumGridEditorComponent::soloLampBounds (int row) const { return geometry->soloLampBounds (row); }
juce::String DrumGridEditorComponent::padLabel (int pad) { return drumgrid::padLabel (pad); }
juce::String DrumGridEditorComponent::laneLabel (const PadParameters& pad) { return drumgrid::laneLabel (pad); }
bool DrumGridEditorComponent::padHostsInstrument (const PadParameters& pad) { return drumgrid::padHostsInstrument (pad); }

int DrumGridEditorComponent::hitAtRowX (int row, int x) const { return gestures->hitAtRowX (row, x); }
juce::Rectangle<int> DrumGridEditorComponent::deleteBadgeBounds() const { return gestures->deleteBadgeBounds(); }
bool DrumGridEditorComponent::isGestureActive() const { return gestures->isGestureActive(); }
void DrumGridEditorComponent::drawAt (int row, int tick) { gestures->drawAt (row, tick); }
void DrumGridEditorComponent::eraseAt (int row, int x) { gestures->eraseAt (row, x); }
DrumGridTrimPlacement DrumGridEditorComponent::trimStartPlacement (const SequencerEvent& hit, int tick) const { return gestures->trimStartPlacement (hit, tick); }
void DrumGridEditorComponent::paintLaneVelocity (float x0, float x1, float value) { gestures->paintLaneVelocity (x0, x1, value); }
float DrumGridEditorComponent::velocityAtLaneY (float y) const { return gestures->velocityAtLaneY (y); }

void DrumGridEditorComponent::selectRow (int row, juce::ModifierKeys modifiers) { selection->selectRow (row, modifiers); }
void DrumGridEditorComponent::selectAllRows() { selection->selectAllRows(); }
void DrumGridEditorComponent::clearRowSelection() { selection->clearRowSelection(); }
bool DrumGridEditorComponent::hasRowSelection() const { return selection->hasRowSelection(); }
void DrumGridEditorComponent::setRowSelected (int row, bool selected) { selection->setRowSelected (row, selected); }
bool DrumGridEditorComponent::isRowSelected (int row) const { return selection->isRowSelected (row); }
void DrumGridEditorComponent::normalizePrimaryHit (int wanted) { selection->normalizePrimaryHit (wanted); }
void DrumGridEditorComponent::deselectHit (int eventId) { selection->deselectHit (eventId); }
void DrumGridEditorComponent::pruneSelection() { selection->pruneSelection(); }
std::vector<SequencerEvent> DrumGridEditorComponent::selectedHits() const { return selection->selectedHits(); }
void DrumGridEditorComponent::clearHitSelection() { selection->clearHits(); }

SequencerEvent DrumGridEditorComponent::makeNewHit (int row, int tick) { return edits->makeNewHit (row, tick); }
int DrumGridEditorComponent::addHitAt (int row, int tick) { return edits->addHitAt (row, tick); }
void DrumGridEditorComponent::deleteHit (int eventId) { edits->deleteHit (eventId); }
void DrumGridEditorComponent::clearPadRow (int row) { edits->clearPadRow (row); }
void DrumGridEditorComponent::deleteSelectedNotes() { edits->deleteSelectedNotes(); }
void DrumGridEditorComponent::nudgeSelection (int ticks) { edits->nudgeSelection (ticks); }
void DrumGridEditorComponent::transposeSelection (int rows) { edits->transposeSelection (rows); }
void DrumGridEditorComponent::nudgePrimaryHit (int ticks) { edits->nudgePrimaryHit (ticks); }
void DrumGridEditorComponent::transposePrimaryHit (int rows) { edits->transposePrimaryHit (rows); }

void DrumGridEditorComponent::setSwingFromUi (double percent) { tempoSwing->setSwingFromUi (percent); }
double DrumGridEditorComponent::currentSwing() const { return tempoSwing->currentSwing(); }
juce::PopupMenu DrumGridEditorComponent::buildSwingMenu() const { return tempoSwing->buildSwingMenu(); }
void DrumGridEditorComponent::handleSwingMenuResult (int result) { tempoSwing->handleSwingMenuResult (result); }
void DrumGridEditorComponent::openSwingEditor() { tempoSwing->openSwingEditor(); }
void DrumGridEditorComponent::commitSwingEditor() { tempoSwing->commitSwingEditor(); }
void DrumGridEditorComponent::setTempoFromUi (double bpm) { tempoSwing->setTempoFromUi (bpm); }
double DrumGridEditorComponent::currentTempo() const { return tempoSwing->currentTempo(); }
void DrumGridEditorComponent::openTempoEditor() { tempoSwing->openTempoEditor(); }
void DrumGridEditorComponent::commitTempoEditor() { tempoSwing->commitTempoEditor(); }

std::vector<ControlDescriptor> DrumGridEditorComponent::buildAssignDescriptors() { return assign->buildAssignDescriptors(); }
void DrumGridEditorComponent::buildAssignHotspots() { assign->buildAssignHotspots(); }
AssignableHotspots& DrumGridEditorComponent::getAssignHotspots() noexcept { return assign->getAssignHotspots(); }
const ControlRegistration& DrumGridEditorComponent::getControlRegistration() const noexcept { return assign->getControlRegistration(); }

void DrumGridEditorComponent::drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect, juce::Colour colour,
                                               float opacity, double tps)
{
    painter->drawHitWaveform (g, hit, rect, colour, opacity, tps);
}

//==============================================================================
void DrumGridEditorComponent::paint (juce::Graphics& g)
{
    // Gathers the values that live outside viewState, so the painter needs no access to this
    // component's private state.
    DrumGridPainter::Frame frame;
    frame.bounds = getLocalBounds();
    frame.hover = hoverPoint;
    frame.auditionRow = auditionRow;
    frame.auditionIsNote = auditionIsNote;
    frame.tempo = currentTempo();
    frame.swing = currentSwing();
    painter->paint (g, frame);
    assign->paintOverlays (g);
    // Drawn last so the playhead bar stays on top of both the grid and the assignment overlays.
    painter->paintPlayhead (g, playheadTick);
}

void DrumGridEditorComponent::resized()
{
    // While this is set, updateTimeScrollBar() will not call resized() again, which stops the two
    // from recursing into each other.
    const juce::ScopedValueSetter<bool> layingOut (inLayout, true);
    auto& areas = viewState->areas;
    // Everything below reads these areas or scroll limits derived from the new size, so this has
    // to stay ahead of the setBounds() calls and the clamping.
    areas = geometry->layOut (getWidth(), getHeight(), closeCornerInset (*this));
    // Remembers whether time was zoomed for this layout. updateTimeScrollBar() compares against it
    // to see when a new layout is needed.
    timeZoomedAtLayout = viewState->timeZoom > 1.0001;
    helpButton->setBounds (areas.helpButton);
    tempoSwing->getTempoEditor().setBounds (areas.tempo);
    tempoSwing->getSwingEditor().setBounds (areas.swing);
    laneZoomSlider.setBounds (areas.laneZoomSlider);
    rowScrollBar.setBounds (areas.rowScrollBar);
    viewState->rowScroll = juce::jlimit (0, maxRowScroll(), viewState->rowScroll);
    updateRowScrollBar();
    // A reveal asked for before the editor had a usable size waits in pendingRevealRow and is
    // carried out by the first layout that has both a row height and a lane height.
    if (pendingRevealRow >= 0 && baseRowHeight() > 0 && areas.lane.getHeight() > 0)
        revealPendingRow();
    timeScrollBar.setBounds (areas.timeScrollBar);
    clampTimeZoomAndScroll();
}

//==============================================================================
void DrumGridEditorComponent::setDivision (int quantizeCode)
{
    // Turns a stored quantize code into a division index from 0 to 7. Zero or less gives 3, codes
    // 1 and 2 both give 0, and 3 to 9 give the code minus 2, so 5 gives 3 and 9 gives 7. Anything
    // above 9 keeps the starting value of 7.
    int index = 7;
    if (quantizeCode <= 0)
        index = 3;
    else if (quantizeCode <= 2)
        index = 0;
    else if (quantizeCode <= 9)
        index = quantizeCode - 2;
    setDivisionIndex (index);
}

void DrumGridEditorComponent::setDivisionIndex (int index)
{
    if (index == viewState->division)
        return;
    viewState->division = index;
    clampTimeZoomAndScroll();
    repaint();
}

// Negative minimums count as 0. A real change runs a full layout, as row heights feed the row
// scroll limit and bar.
void DrumGridEditorComponent::setMinimumRowHeights (int grid, int piano)
{
    grid = juce::jmax (0, grid);
    piano = juce::jmax (0, piano);
    if (grid == viewState->minGridRowHeight && piano == viewState->minPianoRowHeight)
        return;
    viewState->minGridRowHeight = grid;
    viewState->minPianoRowHeight = piano;
    resized();
    repaint();
}

// Scales time by 1.5 per step while holding one anchor point still on screen. The anchor is the
// left edge of the primary hit when that is in view, otherwise the middle of the visible width.
// Ignored during a gesture, so the pixel-to-tick mapping does not shift under a drag.
void DrumGridEditorComponent::zoomTime (int direction)
{
    if (isGestureActive())
        return;
    auto& state = *viewState;
    const auto zoom = juce::jlimit (1.0, 128.0, direction > 0 ? state.timeZoom * 1.5 : state.timeZoom / 1.5);
    // At either end of the range the clamp returns the current zoom, so nothing is recomputed or
    // repainted.
    if (std::abs (zoom - state.timeZoom) < 0.0001)
        return;
    const auto& lane = state.areas.lane;
    const auto margin = DrumGridGeometry::laneMargin;
    // f is the anchor's distance in pixels from the left edge of the visible content, after the
    // lane margin.
    auto f = visibleWidth() * 0.5;
    if (const auto primary = selection->getPrimaryHitId(); primary >= 0)
        if (const auto hit = services->findHit (primary))
            if (const auto row = rowForHit (*hit); row >= 0)
            {
                const auto rect = hitRect (*hit, row);
                const auto x = rect.getX();
                // The hit has to overlap the lane vertically and have its left edge inside it;
                // anchoring on a hit that is scrolled away would make the visible part jump.
                if (rect.getBottom() > lane.getY() && rect.getY() < lane.getBottom() && x >= lane.getX() + margin && x < lane.getRight())
                    f = x - (lane.getX() + margin);
            }
    // Must be read before the new zoom is stored, because contentWidth() is read again below for
    // the new width. The minimum of 1 avoids dividing by zero before the first layout.
    const auto oldWidth = static_cast<double> (juce::jmax (contentWidth(), 1));
    const auto fraction = (state.timeScroll + f) / oldWidth;
    state.timeZoom = zoom;
    // Solves for the scroll that puts the same fraction of the content back under f. With f at
    // 400, no scroll and content growing from 800 to 1200 pixels, the fraction is 0.5 and the new
    // scroll is 1200 * 0.5 - 400 = 200.
    state.timeScroll = juce::roundToInt (contentWidth() * fraction - f);
    clampTimeZoomAndScroll();
    markPlayheadStale();
    repaint();
}

// Zoom is clamped before scroll so that the scroll limit is taken with a legal zoom. A zoom within
// 0.0001 of 1 counts as unzoomed, which absorbs rounding from repeated steps of 1.5, and scroll is
// then forced to 0.
void DrumGridEditorComponent::clampTimeZoomAndScroll()
{
    auto& state = *viewState;
    state.timeZoom = juce::jlimit (1.0, 128.0, state.timeZoom);
    state.timeScroll = juce::jlimit (0, maxTimeScroll(), state.timeScroll);
    if (state.timeZoom <= 1.0001)
        state.timeScroll = 0;
    updateTimeScrollBar();
}

void DrumGridEditorComponent::updateTimeScrollBar()
{
    // Crossing between zoomed and unzoomed since the last layout calls for a new one. resized()
    // comes back here through clampTimeZoomAndScroll() with inLayout set, and that inner call
    // updates the bar, so this one can return.
    if ((viewState->timeZoom > 1.0001) != timeZoomedAtLayout && ! inLayout)
    {
        resized();
        return;
    }
    const auto shown = contentWidth() > visibleWidth();
    timeScrollBar.setVisible (shown);
    if (shown)
    {
        // Makes scrollBarMoved() ignore callbacks caused by this update, so setting the bar cannot
        // feed back into setTimeScroll().
        const juce::ScopedValueSetter<bool> updating (updatingTimeScrollBar, true);
        timeScrollBar.setRangeLimits (0.0, contentWidth(), juce::dontSendNotification);
        timeScrollBar.setCurrentRange (viewState->timeScroll, visibleWidth(), juce::dontSendNotification);
    }
}

void DrumGridEditorComponent::updateRowScrollBar()
{
    const auto maximum = maxRowScroll();
    rowScrollBar.setVisible (maximum > 0);
    if (maximum > 0)
    {
        const juce::ScopedValueSetter<bool> updating (updatingRowScrollBar, true);
        const auto laneHeight = viewState->areas.lane.getHeight();
        // The range is the scroll limit plus one lane height, so the thumb's furthest start equals
        // maxRowScroll(). With a lane of 400 and a limit of 600, the range is 0 to 1000, the thumb
        // is 400 long and its start runs from 0 to 600.
        rowScrollBar.setRangeLimits (0.0, maximum + laneHeight, juce::dontSendNotification);
        rowScrollBar.setCurrentRange (viewState->rowScroll, laneHeight, juce::dontSendNotification);
    }
}

// Acts on moves made by the user. The two flags filter out changes that the update methods make
// themselves.
void DrumGridEditorComponent::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    if (bar == &timeScrollBar && ! updatingTimeScrollBar)
        setTimeScroll (juce::roundToInt (start));
    else if (bar == &rowScrollBar && ! updatingRowScrollBar)
        setRowScroll (juce::roundToInt (start));
}

// Out-of-range values are clamped, so callers such as the playhead follow can pass a negative
// offset. An unchanged value returns without a repaint.
void DrumGridEditorComponent::setTimeScroll (int px)
{
    const auto value = juce::jlimit (0, maxTimeScroll(), px);
    if (value == viewState->timeScroll)
        return;
    viewState->timeScroll = value;
    updateTimeScrollBar();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::setRowScroll (int px)
{
    // Cleared even when the scroll turns out not to change, so an explicit scroll cancels a reveal
    // that is still waiting and is not overridden by the next layout.
    pendingRevealRow = -1;
    const auto value = juce::jlimit (0, maxRowScroll(), px);
    if (value == viewState->rowScroll)
        return;
    viewState->rowScroll = value;
    updateRowScrollBar();
    markPlayheadStale();
    repaint();
}

// Brings a row to about the middle of the lane. It does nothing for an invalid row or before there
// is a usable layout; setRowScroll() handles the limits near the first and last rows.
void DrumGridEditorComponent::scrollToRow (int row)
{
    const auto laneHeight = viewState->areas.lane.getHeight();
    const auto base = baseRowHeight();
    if (row < 0 || row >= rowCount() || laneHeight < 1 || base < 1)
        return;
    // With equal piano rows the scroll is a whole number of rows, so none is cut at the top. For
    // row 48, a lane of 400 and rows of 20, half the lane is 10 rows and the scroll is (48 - 10) *
    // 20 = 760. With uneven heights, or in the grid, the row's centre is lined up with the lane's
    // centre instead.
    if (isPiano() && ! hasCustomRowHeights())
        setRowScroll (juce::jmax (row - laneHeight / base / 2, 0) * base);
    else
        setRowScroll (rowHeight (row) / 2 + rowTop (row) - laneHeight / 2);
}

void DrumGridEditorComponent::revealPendingRow()
{
    if (pendingRevealRow >= 0 && baseRowHeight() > 0 && viewState->areas.lane.getHeight() > 0)
    {
        // Taken and cleared in one step, so a reveal runs once. If the condition above fails, the
        // row stays pending for a later layout.
        const auto row = std::exchange (pendingRevealRow, -1);
        scrollToRow (row);
    }
}

// Does what a size change does, plus the stale mark and repaint that resized() leaves out.
void DrumGridEditorComponent::relayout()
{
    resized();
    viewState->rowScroll = juce::jlimit (0, maxRowScroll(), viewState->rowScroll);
    updateRowScrollBar();
    markPlayheadStale();
    repaint();
}

// Changes lane height while keeping the point at the middle of the lane in place, and also brings
// the slider into line when the value came from elsewhere.
void DrumGridEditorComponent::setLaneZoom (float zoom)
{
    auto& state = *viewState;
    auto z = juce::jlimit (0.5f, 4.0f, zoom);
    // Snaps values within 0.01 of normal height to exactly 1, so that dragging the slider can land
    // on it.
    if (std::abs (z - 1.0f) <= 0.01f)
        z = 1.0f;
    // Done before the early return on purpose: if the zoom is already 1 and the slider sits at
    // 1.005, the slider still has to move to the snapped value. No notification is sent, or
    // onValueChange would call back in here.
    if (static_cast<float> (laneZoomSlider.getValue()) != z)
        laneZoomSlider.setValue (z, juce::dontSendNotification);
    if (z == state.laneZoom)
        return;
    const auto laneHeight = state.areas.lane.getHeight();
    std::optional<std::pair<int, float>> anchor;
    if (laneHeight >= 1 && baseRowHeight() >= 1)
    {
        // The anchor is the row under the lane's centre plus how far into that row the centre
        // falls. A centre 5 pixels into a 20 pixel row gives 0.25, which becomes 10 pixels once
        // the row is 40 high. It has to be measured before laneZoom changes.
        const auto c = state.rowScroll + laneHeight / 2;
        const auto a = rowAtOffset (c);
        auto h = rowHeight (a);
        // Keeps the divisor below at 1 or more.
        if (h < 2)
            h = 1;
        anchor = std::make_pair (a, juce::jlimit (0.0f, 1.0f, static_cast<float> (c - rowTop (a)) / static_cast<float> (h)));
    }
    state.laneZoom = z;
    resized();
    if (anchor.has_value())
    {
        pendingRevealRow = -1;
        // Runs after resized(), because setRowScroll() clamps to the limit for the new heights and
        // would cut the target short if the old one still applied.
        setRowScroll (juce::roundToInt (static_cast<float> (rowHeight (anchor->first)) * anchor->second) + rowTop (anchor->first)
                      - state.areas.lane.getHeight() / 2);
    }
    updateRowScrollBar();
    markPlayheadStale();
    repaint();
}

// Stores the scale without laying out; a caller has to trigger that itself, as the gestures can
// through the rowHeightsChanged hook. Piano mode and the grid keep separate tables of 128 and 32
// entries, and an index outside the one in use is ignored.
void DrumGridEditorComponent::setLaneScale (int index, float value)
{
    if (isPiano())
    {
        if (index >= 0 && index < 128)
            viewState->noteLaneScale[static_cast<size_t> (index)] = value;
    }
    else if (index >= 0 && index < 32)
    {
        viewState->padLaneScale[static_cast<size_t> (index)] = value;
    }
}

//==============================================================================
void DrumGridEditorComponent::open()
{
    auto& state = *viewState;
    // Index 3 stands when there is no active segment; otherwise the segment's own quantize code
    // replaces it.
    state.division = 3;
    if (auto* segment = services->activeSegment())
        setDivision (segment->getQuantize());
    state.mode = 0;
    copiedSegment = -1;
    state.bankFilter = services->padManager != nullptr ? juce::jlimit (0, 3, services->padManager->getActiveBank()) : 0;
    state.timeZoom = 1.0;
    state.showAllPads = true;
    state.rowScroll = 0;
    state.timeScroll = 0;
    // With no size yet, layout is left to the first real resized() call, which also performs the
    // reveal queued below.
    if (! getLocalBounds().isEmpty())
        resized();
    // Set after rowScroll is zeroed so the reveal moves away from the top. A negative row means no
    // reveal and the view stays at the top.
    pendingRevealRow = newestShownHitRow();
    updateRowScrollBar();
    revealPendingRow();
    updateTimeScrollBar();
    selection->setSelectMode (false);
    clearHitSelection();
    // Playback is recompiled on opening, except while recording, and only if the host supplied the
    // callback.
    if (! services->recording() && services->recompilePlayback)
        services->recompilePlayback();
    setVisible (true);
    toFront (false);
    // Focus goes only to what is on screen: the machine view may hold the editor off it.
    dialogs::takeFocus (*this);
    // With no tick and a stale column, the first timer callback that reaches the playhead code
    // repaints the whole editor instead of trusting an old position.
    playheadTick = -1;
    markPlayheadStale();
    // A 16 ms interval gives roughly 60 updates a second, which sets how smoothly the playhead and
    // marquee autoscroll move.
    startTimer (16);
    repaint();
    assign->registerActions();
}

void DrumGridEditorComponent::close()
{
    setVisible (false);
    stopTimer();
    stopAudition();
    // The gesture ends before the flush, so any recompile it asks for on the way out is already
    // requested when flush() runs.
    gestures->cancel();
    playbackRecompile->flush();
    tempoSwing->hideEditors();
    clearHitSelection();
    spaceHeld = false;
    playheadTick = -1;
    markPlayheadStale();
    hitWaveforms->reset();
    painter->reset();
    // The destructor calls detach() too, so it has to tolerate being called twice, and also
    // without registerActions() having run.
    assign->detach();
}

void DrumGridEditorComponent::setMode (int newMode)
{
    auto& state = *viewState;
    if (newMode == state.mode)
        return;
    state.mode = newMode;
    // Rows mean different things in the two modes, pads in one and pitches in the other, so a row
    // or hit selection is not carried across.
    selection->clearAllRows();
    if (! selection->getSelectedHitIds().empty())
        selection->clearHits();
    state.rowScroll = 0;
    // Piano rows run from high to low over 88 rows, with pitch 0 on row 48: pitch 12 gives row 36,
    // and pitch -50 would give 98 and is limited to 87. The row is queued rather than scrolled to
    // here, since the heights for the new mode come from the resized() call that follows.
    // isPiano() already reflects the mode stored above.
    pendingRevealRow = isPiano() ? juce::jlimit (0, 87, 48 - juce::roundToInt (currentPadPitch())) : -1;
    resized();
    clampTimeZoomAndScroll();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::toggleMode()
{
    // Mode 1 goes to 0 and any other mode goes to 1.
    setMode (viewState->mode == 1 ? 0 : 1);
    clearHitSelection();
    markPlayheadStale();
    repaint();
}

// Deliberately without effect on the view: open() reads the active bank itself, so a switch
// reported here while the editor is open changes nothing.
void DrumGridEditorComponent::bankSwitched (int) {}

// Recentres piano mode on the new pad's pitch, using the same row formula as setMode(). The grid
// ignores the change, and one that arrives during a gesture is dropped, not replayed later.
void DrumGridEditorComponent::selectedPadChanged (int)
{
    if (! isPiano() || isGestureActive())
        return;
    clearHitSelection();
    scrollToRow (juce::jlimit (0, 87, 48 - juce::roundToInt (currentPadPitch())));
    repaint();
}

//==============================================================================
void DrumGridEditorComponent::refreshAfterSegmentChange()
{
    // Selected hit ids and the old tick refer to the previous segment, and the new one may have
    // another length, so both are dropped before the layout and scroll limits are worked out
    // again.
    clearHitSelection();
    playheadTick = -1;
    markPlayheadStale();
    resized();
    clampTimeZoomAndScroll();
    repaint();
}

void DrumGridEditorComponent::timerCallback()
{
    auto* sequencer = services->sequencerModel;
    if (sequencer == nullptr)
        return;
    gestures->autoscrollMarquee();
    // The sources are passed on every tick, so a pad manager or cache replaced through
    // setServices() is picked up without a separate call.
    hitWaveforms->setSources (services->padManager, services->sampleCache);
    if (hitWaveforms->buildPendingThumbnails() > 0)
        repaint();

    // Tempo is polled, so changes made outside this editor also show. The tolerance scales with
    // the value, about 2.7e-14 at 120, so it hides rounding noise but no real change.
    const auto tempo = currentTempo();
    if (std::abs (tempo - lastShownTempo) > std::numeric_limits<double>::epsilon() * juce::jmax (std::abs (tempo), 1.0))
    {
        lastShownTempo = tempo;
        repaint();
    }

    // Follows the song by switching to the segment that is playing. It pauses during a gesture, so
    // the hits being dragged are not swapped out, and catches up on a later tick because the
    // comparison is repeated each time.
    if (services->playingSongStep && services->segmentOfSongStep && ! isGestureActive())
    {
        const auto step = services->playingSongStep();
        if (step >= 0)
        {
            const auto s = services->segmentOfSongStep (step);
            if (s >= 0 && s <= 99 && s != services->activeSegmentIndex())
            {
                writeActiveSegment (*sequencer, s);
                refreshAfterSegmentChange();
            }
        }
    }

    bool playing = false;
    double position = 0.0;
    // The transport callback takes precedence over the internal transport. A missing position
    // callback counts as position 0.
    if (services->isTransportPlaying)
    {
        playing = services->isTransportPlaying();
        position = services->transportPosition ? services->transportPosition() : 0.0;
    }
    else if (services->internalTransport != nullptr)
    {
        playing = services->internalTransport->playing.load();
        position = services->internalTransport->positionQuarterNotes.load();
    }
    else
    {
        // With no transport at all the playhead is removed once; the check keeps an idle editor
        // from repainting on every tick.
        if (playheadTick != -1 || playheadX != -1)
        {
            playheadTick = -1;
            playheadX = -1;
            repaint();
        }
        return;
    }

    int column = -1;
    int tick = -1;
    const auto length = segmentTicks();
    if (playing && length >= 1)
    {
        const auto raw = static_cast<int> (std::llround (position * services->ppq()));
        // The second modulo is needed because % keeps the sign in C++. With a length of 384, a
        // position of -10 gives -10, then 374; a position of 400 gives 16.
        tick = ((raw % length) + length) % length;
        const auto v = visibleWidth();
        const auto timeScroll = viewState->timeScroll;
        // Keeps the playhead between 20% and 80% of the visible width. With 1000 pixels visible
        // and no scroll, a playhead at 850 scrolls to 50, which puts it back at 80%. When the
        // segment loops, x falls to 0 and the negative target is clamped to the start.
        if (viewState->followPlayhead && contentWidth() > v && v >= 2 && ! isGestureActive())
        {
            const auto x = static_cast<double> (tick) / length * contentWidth();
            if (x < timeScroll + 0.2 * v)
                setTimeScroll (juce::roundToInt (x - 0.2 * v));
            else if (x > timeScroll + 0.8 * v)
                setTimeScroll (juce::roundToInt (x - 0.8 * v));
        }
        // Computed after the follow step, so the column matches the scroll that will be painted.
        column = juce::roundToInt (tickToX (tick));
    }
    // Several ticks can round to one pixel column, and then there is nothing to redraw. A scroll
    // marks the column stale, so that case still gets through.
    if (column == playheadX)
        return;
    // A column of -2 marks the drawn position as unknown, unlike -1, which means no playhead.
    // After a scroll or zoom the old bar's place can no longer be worked out from its tick, so the
    // whole editor is repainted.
    const auto stale = playheadX == -2;
    // Must be taken before playheadTick is overwritten below, or the old bar would be left on
    // screen.
    const auto before = geometry->playheadColumn (playheadTick);
    playheadX = column;
    playheadTick = tick;
    if (stale)
        repaint();
    else
    {
        // Only the columns the bar leaves and enters change.
        if (! before.isEmpty())
            repaint (before);
        if (const auto after = geometry->playheadColumn (playheadTick); ! after.isEmpty())
            repaint (after);
    }
}
} // namespace tulo
