#include "DrumGridEditorComponent.h"

#include "edit/PadLookup.h"
#include "edit/SequenceEditCommand.h"
#include "engine/transport/InternalTransportSource.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpToggleButton.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int pianoRows = 88;
    constexpr int defaultPpq = 960;
    constexpr int defaultGridPpq = 24;
    constexpr int laneMargin = 6;
    // The delete badge: its full side, its gap beside the hit, and the smallest sides it is
    // drawn at beside the hit or over it.
    constexpr int badgeSide = 22;
    constexpr int badgeGap = 3;
    constexpr int badgeMinimumBeside = 12;
    constexpr int badgeMinimumInside = 6;

    struct DivisionEntry
    {
        const char* label;
        int denominator;
        bool triplet;
    };

    constexpr DivisionEntry divisions[] = { { "1/4", 4, false }, { "1/8", 8, false }, { "1/8t", 8, true }, { "1/16", 16, false }, { "1/16t", 16, true }, { "1/32", 32, false }, { "1/32t", 32, true }, { "HiRes", 0, false } };

    void styleEntryField (juce::TextEditor& field, int maxCharacters)
    {
        field.setInputRestrictions (maxCharacters, "0123456789.");
        field.setJustification (juce::Justification::centred);
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff459a90));
        field.setColour (juce::TextEditor::textColourId, juce::Colour (0xff1a3a35));
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
        field.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff1a3a35));
        field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff1a3a35));
        field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff1a3a35).withAlpha (static_cast<juce::uint8> (64)));
        field.setFont (MachineAssets::lcdFont (12.0f));
        field.setIndents (8, 0);
    }

    juce::Colour scaledChannels (juce::uint32 argb, float factor)
    {
        const juce::Colour c (argb);
        const auto scale = [factor] (juce::uint8 v)
        { return static_cast<juce::uint8> (static_cast<float> (v) * factor); };
        return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
    }
} // namespace

DrumGridEditorComponent::DrumGridEditorComponent()
{
    setWantsKeyboardFocus (true);
    setVisible (false);

    styleEntryField (tempoEditor, 6);
    styleEntryField (swingEditor, 5);
    for (auto* field : { &tempoEditor, &swingEditor })
    {
        addChildComponent (*field);
        field->onEscapeKey = [this, field]
        {
            field->setVisible (false);
            takeFocus (*this);
            repaint();
        };
    }
    tempoEditor.onReturnKey = [this]
    { commitTempoEditor(); };
    tempoEditor.onFocusLost = [this]
    { commitTempoEditor(); };
    swingEditor.onReturnKey = [this]
    { commitSwingEditor(); };
    swingEditor.onFocusLost = [this]
    { commitSwingEditor(); };

    const auto lightThumb = [] (juce::uint8 c)
    { return static_cast<juce::uint8> (255.0 - (255.0 - c) * 0.7407407); };
    const juce::Colour grey (0xff333333);
    for (auto* bar : { &rowScrollBar, &timeScrollBar })
    {
        addChildComponent (*bar);
        bar->addListener (this);
        bar->setAutoHide (false);
        bar->setColour (juce::ScrollBar::trackColourId, scaledChannels (0xff262626, 0.8f));
    }
    rowScrollBar.setColour (juce::ScrollBar::thumbColourId,
                            juce::Colour (lightThumb (grey.getRed()), lightThumb (grey.getGreen()), lightThumb (grey.getBlue())));
    timeScrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff459a90).withMultipliedBrightness (0.95f));

    menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);

    laneZoomSlider.setSliderStyle (juce::Slider::LinearVertical);
    laneZoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    laneZoomSlider.setRange (0.5, 4.0, 0.0);
    laneZoomSlider.setSkewFactorFromMidPoint (1.0);
    laneZoomSlider.setValue (1.0, juce::dontSendNotification);
    laneZoomSlider.setDoubleClickReturnValue (true, 1.0);
    laneZoomSlider.setWantsKeyboardFocus (false);
    laneZoomSlider.setTooltip ("Lane height");
    laneZoomSlider.setLookAndFeel (&laneZoomLook);
    laneZoomSlider.setColour (juce::Slider::backgroundColourId, scaledChannels (0xff262626, 0.7407407f));
    laneZoomSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xff459a90).withAlpha (0.55f));
    laneZoomSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffdedede));
    laneZoomSlider.onValueChange = [this]
    { setLaneZoom (static_cast<float> (laneZoomSlider.getValue())); };
    addAndMakeVisible (laneZoomSlider);

    helpButton = std::make_unique<help::HelpToggleButton>();
    addAndMakeVisible (*helpButton);
}

DrumGridEditorComponent::~DrumGridEditorComponent()
{
    controlRegistration.detach();
    stopTimer();
    stopAudition();
    if (padManager != nullptr)
        padManager->removeListener (this);
    juce::PopupMenu::dismissAllActiveMenus();
    rowScrollBar.removeListener (this);
    timeScrollBar.removeListener (this);
    laneZoomSlider.setLookAndFeel (nullptr);
}

void DrumGridEditorComponent::setPadManager (IPadManager* manager)
{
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
    controlRegistry = registry;
    if (controlRegistry != nullptr && isVisible())
    {
        buildAssignHotspots();
        controlRegistration.attach (controlRegistry, buildAssignDescriptors());
    }
}

//==============================================================================
SegmentModel* DrumGridEditorComponent::activeSegment() const
{
    if (sequencerModel == nullptr)
        return nullptr;
    const auto index = activeSegmentIndex();
    // A query must not add a segment node: only an edit may.
    if (index < 0 || index > 99 || ! sequencerModel->hasSegment (index))
        return nullptr;
    return &sequencerModel->getSegment (index);
}

int DrumGridEditorComponent::activeSegmentIndex() const
{
    return sequencerModel != nullptr ? juce::jlimit (0, 99, readActiveSegment (*sequencerModel)) : 0;
}

std::vector<SequencerEvent> DrumGridEditorComponent::segmentHits() const
{
    std::vector<SequencerEvent> hits;
    if (auto* segment = activeSegment())
        for (int i = 0; i < segment->getNumEvents(); ++i)
            hits.push_back (segment->getEvent (i));
    return hits;
}

std::optional<SequencerEvent> DrumGridEditorComponent::findHit (int eventId) const
{
    if (auto* segment = activeSegment())
        return segment->getEventById (eventId);
    return std::nullopt;
}

PadParameters* DrumGridEditorComponent::padParameters (int pad) const
{
    return padManager != nullptr && pad >= 0 && pad < 32 ? padManager->getPadParametersByIndex (pad) : nullptr;
}

int DrumGridEditorComponent::ppq() const
{
    return sequencerModel != nullptr ? sequencerModel->getPpqResolution() : defaultPpq;
}

//==============================================================================
int DrumGridEditorComponent::divisionTicksFor (int index, int ppqValue, int gridPpq)
{
    if (index < 0 || index > 7)
        return 1;
    const auto& entry = divisions[index];
    if (entry.denominator == 0)
        return juce::jmax (1, gridPpq > 0 ? ppqValue / gridPpq : 0);
    if (entry.denominator <= 0 || ppqValue <= 0)
        return 1;
    auto ticks = ppqValue * 4 / entry.denominator;
    if (entry.triplet)
        ticks = ticks * 2 / 3;
    return juce::jmax (1, ticks);
}

juce::String DrumGridEditorComponent::divisionLabel (int index)
{
    return index >= 0 && index <= 7 ? juce::String (divisions[index].label) : juce::String ("?");
}

int DrumGridEditorComponent::divisionTicks() const
{
    const auto gridPpq = sequencerModel != nullptr ? sequencerModel->getGridPpq() : defaultGridPpq;
    return divisionTicksFor (division, ppq(), gridPpq);
}

int DrumGridEditorComponent::segmentTicks() const
{
    if (sequencerModel == nullptr)
        return 0;
    if (auto* segment = activeSegment())
        return segment->ticksPerBar (ppq()) * segment->getLengthBars();
    // A segment not made yet reads as its defaults: 2 bars of 4/4.
    return ppq() * 4 * 2;
}

int DrumGridEditorComponent::visibleWidth() const
{
    return juce::jmax (areas.lane.getWidth() - laneMargin, 1);
}

int DrumGridEditorComponent::contentWidth() const
{
    const auto visible = visibleWidth();
    return juce::jmax (visible, static_cast<int> (std::ceil (visible * timeZoom)));
}

int DrumGridEditorComponent::maxTimeScroll() const
{
    return juce::jmax (contentWidth() - visibleWidth(), 0);
}

float DrumGridEditorComponent::tickToX (int tick) const
{
    const auto origin = static_cast<float> (areas.lane.getX() + laneMargin);
    const auto ticks = segmentTicks();
    if (ticks < 1)
        return origin;
    return static_cast<float> (contentWidth() * (static_cast<double> (tick) / ticks)) + origin - static_cast<float> (timeScroll);
}

int DrumGridEditorComponent::xToTick (int x) const
{
    const auto ticks = segmentTicks();
    const auto width = contentWidth();
    if (ticks <= 0 || width <= 0)
        return 0;
    const auto offset = static_cast<double> (timeScroll + x - areas.lane.getX() - laneMargin);
    const auto tick = static_cast<int> (std::round (offset / width * ticks));
    return juce::jlimit (0, ticks, tick);
}

int DrumGridEditorComponent::snapDown (int tick) const
{
    const auto c = juce::jmin (juce::jmax (tick, 0), segmentTicks() - 1);
    if (c <= 0)
        return 0;
    return c - c % divisionTicks();
}

int DrumGridEditorComponent::snapNearest (int tick) const
{
    const auto d = divisionTicks();
    const auto t = tick + d / 2;
    return t - ((t % d) + d) % d;
}

//==============================================================================
int DrumGridEditorComponent::rowCount() const
{
    return isPiano() ? pianoRows : (showAllPads ? 32 : 8);
}

int DrumGridEditorComponent::padForRow (int row) const
{
    if (isPiano() || row < 0 || row >= rowCount())
        return -1;
    return showAllPads ? row : row + 8 * bankFilter;
}

int DrumGridEditorComponent::baseRowHeight() const
{
    const auto laneHeight = areas.lane.getHeight();
    if (laneHeight <= 0)
        return 0;
    const auto q = laneHeight / (isPiano() ? 25 : 8);
    const auto m = isPiano() ? minPianoRowHeight : minGridRowHeight;
    if (q < 2)
        return m < 2 ? 1 : m;
    return juce::jmax (q, m);
}

float DrumGridEditorComponent::laneScale (int row) const
{
    float scale = 1.0f;
    if (isPiano())
        scale = row >= 0 && row < 128 ? noteLaneScale[static_cast<size_t> (row)] : 1.0f;
    else
    {
        const auto pad = showAllPads ? row : row + 8 * bankFilter;
        scale = pad >= 0 && pad < 32 ? padLaneScale[static_cast<size_t> (pad)] : 1.0f;
    }
    return scale > 0.0f ? scale : 1.0f;
}

int DrumGridEditorComponent::rowHeight (int row) const
{
    const auto base = baseRowHeight();
    if (base <= 0)
        return 0;
    const auto s = laneScale (row) * laneZoom;
    if (s == 1.0f)
        return base;
    const auto height = juce::roundToInt (static_cast<float> (base) * s);
    return height < 9 ? 8 : height;
}

int DrumGridEditorComponent::rowTop (int row) const
{
    const auto r = juce::jlimit (0, rowCount(), row);
    if (! hasCustomRowHeights())
        return r * baseRowHeight();
    int top = 0;
    for (int i = 0; i < r; ++i)
        top += rowHeight (i);
    return top;
}

int DrumGridEditorComponent::rowAtOffset (int offset) const
{
    if (offset < 0)
        return 0;
    const auto count = rowCount();
    int top = 0;
    for (int r = 0; r < count; ++r)
    {
        top += rowHeight (r);
        if (top > offset)
            return r;
    }
    return count - 1;
}

bool DrumGridEditorComponent::hasCustomRowHeights() const
{
    if (laneZoom != 1.0f)
        return true;
    const auto count = rowCount();
    for (int r = 0; r < count; ++r)
    {
        float raw = 0.0f;
        if (isPiano())
            raw = noteLaneScale[static_cast<size_t> (r)];
        else
            raw = padLaneScale[static_cast<size_t> (showAllPads ? r : r + 8 * bankFilter)];
        if (raw > 0.0f && raw != 1.0f)
            return true;
    }
    return false;
}

int DrumGridEditorComponent::maxRowScroll() const
{
    const auto laneHeight = areas.lane.getHeight();
    if (isPiano() && ! hasCustomRowHeights())
    {
        const auto h = baseRowHeight();
        if (h <= 0)
            return 0;
        return juce::jmax (0, h * (pianoRows - laneHeight / h));
    }
    return juce::jmax (rowTop (rowCount()) - laneHeight, 0);
}

juce::Rectangle<int> DrumGridEditorComponent::rowBounds (int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return { areas.lane.getX(), areas.lane.getY() + rowTop (row) - rowScroll, areas.lane.getWidth(), rowHeight (row) };
}

int DrumGridEditorComponent::rowAtY (int y) const
{
    if (y < areas.lane.getY() || y >= areas.lane.getBottom() || baseRowHeight() <= 0)
        return -1;
    const auto offset = y + rowScroll - areas.lane.getY();
    if (offset < 0 || offset >= rowTop (rowCount()))
        return -1;
    return rowAtOffset (offset);
}

int DrumGridEditorComponent::rowAtYClamped (int y) const
{
    if (areas.lane.getHeight() <= 0 || baseRowHeight() <= 0)
        return 0;
    const auto offset = y + rowScroll - areas.lane.getY();
    return juce::jlimit (0, rowCount() - 1, offset < 0 ? 0 : rowAtOffset (offset));
}

//==============================================================================
int DrumGridEditorComponent::currentPad() const
{
    if (padManager == nullptr)
        return 0;
    const auto pad = juce::jlimit (0, 31, padManager->getSelectedPad());
    if (const auto* multi = padManager->getBankMultiMode (pad / 8); multi != nullptr && multi->getActiveMode() != 0)
        return (pad / 8) * 8 + juce::jlimit (0, 7, multi->getSourcePad());
    return pad;
}

float DrumGridEditorComponent::currentPadPitch() const
{
    const auto* pad = padParameters (currentPad());
    return pad != nullptr ? pad->getLiveSnapshot().pitch.get() : 0.0f;
}

bool DrumGridEditorComponent::currentPadHasInstrument() const
{
    return padManager != nullptr && padHasInstrument (*padManager, currentPad());
}

float DrumGridEditorComponent::basePitch (const SequencerEvent& hit) const
{
    if (hit.capturedBasePitch.has_value() && std::isfinite (*hit.capturedBasePitch) && ! (isPiano() && currentPadHasInstrument()))
        return *hit.capturedBasePitch;
    return currentPadPitch();
}

int DrumGridEditorComponent::pianoRowOf (const SequencerEvent& hit, float) const
{
    return juce::jlimit (0, pianoRows - 1, 48 - juce::roundToInt (basePitch (hit) + hit.pitchOffset));
}

int DrumGridEditorComponent::rowForHit (const SequencerEvent& hit) const
{
    if (isPiano())
        return hit.eventPad == currentPad() ? pianoRowOf (hit, 0.0f) : -1;
    if (hit.eventPad < 0 || hit.eventPad > 31)
        return -1;
    if (showAllPads)
        return hit.eventPad;
    const auto row = hit.eventPad - 8 * bankFilter;
    return row >= 0 && row < 8 ? row : -1;
}

juce::Rectangle<float> DrumGridEditorComponent::hitRect (const SequencerEvent& hit, int row) const
{
    const auto x = tickToX (hit.tick);
    auto width = juce::jlimit (8.0f, 16.0f,
                               static_cast<float> (0.85 * divisionTicks() * contentWidth() / juce::jmax (segmentTicks(), 1)));
    if (padUsesGate (hit.eventPad) && hit.gateLength > 0)
        width = juce::jmax (width, tickToX (hit.tick + hit.gateLength) - x);
    const auto bounds = rowBounds (row);
    return { x, static_cast<float> (bounds.getY() + 2), width, static_cast<float> (bounds.getHeight() - 4) };
}

int DrumGridEditorComponent::pitchClassOfRow (int row) const
{
    const auto r = juce::jlimit (0, pianoRows - 1, row);
    if (isPiano() && currentPadHasInstrument())
    {
        int root = 60;
        if (const auto* pad = padParameters (currentPad()))
        {
            const auto instrument = pad->getTree().getChildWithName (ids::padInstrument);
            if (instrument.hasProperty (ids::rootNote))
                root = juce::jlimit (0, 127, static_cast<int> (instrument.getProperty (ids::rootNote)));
        }
        const auto note = juce::jlimit (0, 127, root + 48 - r - juce::roundToInt (currentPadPitch()));
        return note % 12;
    }
    return ((48 - r) % 12 + 12) % 12;
}

bool DrumGridEditorComponent::isPitchWindowActive() const
{
    return isPiano() && sp1200Mode && sp1200Mode() != 0 && ! currentPadHasInstrument();
}

namespace
{
    std::pair<int, int> pitchWindowRows (float padPitch)
    {
        const auto b = juce::jlimit (-16, 16, juce::roundToInt (padPitch));
        const auto top = b + 7 >= 15 ? 33 : juce::jlimit (0, 87, 41 - b);
        const auto bottom = juce::jlimit (0, 87, 48 - juce::jmax (b - 8, -16));
        return { top, bottom };
    }
} // namespace

bool DrumGridEditorComponent::isRowInPitchWindow (int row) const
{
    if (! isPitchWindowActive())
        return true;
    const auto [top, bottom] = pitchWindowRows (currentPadPitch());
    return row >= top && row <= bottom;
}

int DrumGridEditorComponent::clampPianoRow (int row, int keepRow) const
{
    auto r = juce::jlimit (0, pianoRows - 1, row);
    if (isPitchWindowActive())
    {
        auto [top, bottom] = pitchWindowRows (currentPadPitch());
        top = juce::jmin (top, keepRow);
        bottom = juce::jmax (bottom, keepRow);
        r = juce::jlimit (top, bottom, r);
    }
    return r;
}

double DrumGridEditorComponent::ticksPerSecond() const
{
    const auto tempo = currentTempo();
    return tempo > 0.0 ? ppq() * tempo / 60.0 : 0.0;
}

double DrumGridEditorComponent::pitchRatio (float base, const SequencerEvent& hit) const
{
    const auto b = hit.capturedBasePitch.has_value() && std::isfinite (*hit.capturedBasePitch) ? *hit.capturedBasePitch : base;
    return std::pow (2.0, (hit.pitchOffset + b) / 12.0);
}

bool DrumGridEditorComponent::padUsesGate (int pad) const
{
    const auto* parameters = padParameters (pad);
    return parameters != nullptr && parameters->getLiveSnapshot().triggerMode.get() == 1;
}

int DrumGridEditorComponent::hitAtRowX (int row, int x) const
{
    int best = -1;
    auto bestDistance = std::numeric_limits<float>::max();
    const auto px = static_cast<float> (x);
    for (const auto& hit : segmentHits())
    {
        if (rowForHit (hit) != row)
            continue;
        const auto rect = hitRect (hit, row);
        if (px < rect.getX() - 4.0f || px > rect.getRight() + 4.0f)
            continue;
        if (hit.eventId == primaryHitId || std::find (selectedHitIds.begin(), selectedHitIds.end(), hit.eventId) != selectedHitIds.end())
            return hit.eventId;
        const auto distance = px < rect.getX() ? rect.getX() - px : (px > rect.getRight() ? px - rect.getRight() : 0.0f);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = hit.eventId;
        }
    }
    return best;
}

int DrumGridEditorComponent::newestShownHitRow() const
{
    int row = -1;
    int newest = std::numeric_limits<int>::min();
    for (const auto& hit : segmentHits())
        if (const auto r = rowForHit (hit); r >= 0 && hit.eventId > newest)
        {
            newest = hit.eventId;
            row = r;
        }
    return row;
}

bool DrumGridEditorComponent::isTrimHandleAt (const SequencerEvent& hit, int x) const
{
    if (isPiano() || ! padUsesGate (hit.eventPad) || hit.gateLength <= 0)
        return false;
    const auto rect = hitRect (hit, rowForHit (hit));
    const auto h = juce::jlimit (6.0f, 12.0f, 0.3f * rect.getWidth());
    return std::abs (static_cast<float> (x) - rect.getX()) <= h;
}

int DrumGridEditorComponent::hitInPlace (int row, int stepTick) const
{
    const auto anyOfPad = isPiano() && ! currentPadHasInstrument();
    const auto pad = currentPad();
    for (const auto& hit : segmentHits())
    {
        const auto inPlace = anyOfPad ? hit.eventPad == pad : rowForHit (hit) == row;
        if (inPlace && snapDown (hit.tick) == stepTick)
            return hit.eventId;
    }
    return -1;
}

juce::Range<int> DrumGridEditorComponent::stepColumns (int stepTick) const
{
    const auto& lane = areas.lane;
    // Clicks snap by rounded ticks: walk the few columns around the step's edges to where
    // the snapped step changes.
    auto start = juce::jmax (lane.getX(), static_cast<int> (std::floor (tickToX (stepTick))) - 2);
    auto end = juce::jmin (lane.getRight(), static_cast<int> (std::ceil (tickToX (stepTick + divisionTicks()))) + 2);
    while (start < end && snapDown (xToTick (start)) < stepTick)
        ++start;
    while (end > start && snapDown (xToTick (end - 1)) > stepTick)
        --end;
    return { start, end };
}

juce::Rectangle<int> DrumGridEditorComponent::deleteBadgeBounds() const
{
    if (primaryHitId < 0)
        return {};
    const auto hit = findHit (primaryHitId);
    if (! hit.has_value())
        return {};
    const auto row = rowForHit (*hit);
    if (row < 0)
        return {};
    const auto rect = hitRect (*hit, row);
    const auto lane = areas.lane.toFloat();
    if (rect.getBottom() <= lane.getY() || rect.getY() >= lane.getBottom() || rect.getX() >= lane.getRight())
        return {};

    // The badge stays inside its hit's own step and row, where a click never adds a hit:
    // beside the hit while the step has room, else over the hit's top.
    const auto columns = stepColumns (snapDown (hit->tick));
    const auto top = static_cast<int> (std::ceil (rect.getY()));
    const auto bottom = static_cast<int> (std::floor (rect.getBottom()));
    const auto besideLeft = static_cast<int> (std::ceil (rect.getRight())) + badgeGap;
    const auto besideSide = juce::jmin (badgeSide, columns.getEnd() - besideLeft, bottom - top);
    juce::Rectangle<int> badge;
    if (besideSide >= badgeMinimumBeside)
        badge = { besideLeft, juce::roundToInt (rect.getCentreY()) - besideSide / 2, besideSide, besideSide };
    else
    {
        const auto left = juce::jmax (columns.getStart(), static_cast<int> (std::ceil (rect.getX())));
        const auto right = juce::jmin (columns.getEnd(), static_cast<int> (std::floor (rect.getRight())));
        const auto side = juce::jmin (badgeSide, right - left, (bottom - top) / 2);
        if (side < badgeMinimumInside)
            return {};
        badge = { left + (right - left - side) / 2, top + 1, side, side };
    }
    badge = badge.constrainedWithin ({ badge.getX(), top, badge.getWidth(), bottom - top });
    // A badge the lane cuts would point at a hit the user cannot see whole.
    if (! areas.lane.contains (badge))
        return {};
    return badge;
}

int DrumGridEditorComponent::laneDividerAt (int x, int y) const
{
    if (x < areas.rowHeader.getX() || x >= areas.lane.getX() || areas.lane.getHeight() <= 0)
        return -1;
    if (y < areas.lane.getY() - 3 || y > areas.lane.getBottom() + 3)
        return -1;
    const auto count = rowCount();
    for (int r = 0; r < count; ++r)
    {
        const auto border = areas.lane.getY() + rowTop (r + 1) - rowScroll;
        if (border > y + 3)
            break;
        if (border < areas.lane.getY() || border > areas.lane.getBottom())
            continue;
        if (std::abs (border - y) <= 3)
            return r;
    }
    return -1;
}

bool DrumGridEditorComponent::isGestureActive() const
{
    return dragHitId >= 0 || dragMode != DragMode::none || tempoDragActive || headerScrollActive || eraseActive
           || selectionGesture != SelectionGesture::none;
}

//==============================================================================
void DrumGridEditorComponent::resized()
{
    const juce::ScopedValueSetter<bool> layingOut (inLayout, true);
    const auto W = getWidth();
    const auto H = getHeight();
    const auto innerW = W >= 33 ? W - 32 : 0;
    const auto innerH = H >= 33 ? H - 32 : 0;
    areas = {};
    areas.background = { 0, 0, W, H };

    const auto titleH = juce::jmin (innerH, 30);
    const auto inset = closeCornerInset (*this);
    areas.closeButton = { innerW - inset - 14, 8, 30, 30 };
    const juce::Rectangle<int> helpArea (innerW - inset - 54, 8, 30, 30);
    helpButton->setBounds (helpArea);
    areas.modeSwitch = { helpArea.getX() - 114, 2, 46, 42 };

    auto rest = juce::jmax (0, innerH - titleH);
    const auto take = [&rest] (int n)
    {
        const auto got = juce::jmin (rest, n);
        rest -= got;
        return got;
    };
    const auto gap = take (8);
    const auto captionH = take (18);
    const auto toolH = take (30);
    const auto toolY = 16 + titleH + gap + captionH;

    auto widthLeft = innerW;
    const auto takeW = [&widthLeft] (int n)
    {
        const auto got = juce::jmin (widthLeft, n);
        widthLeft -= got;
        return got;
    };
    const auto tempoW = takeW (66);
    areas.tempo = { innerW - tempoW + 16, toolY, tempoW, toolH };
    auto right = areas.tempo.getX();
    const auto placeLeft = [&] (int gapW, int width)
    {
        right -= takeW (gapW);
        const auto w = takeW (width);
        right -= w;
        return juce::Rectangle<int> (right, toolY, w, toolH);
    };
    areas.swing = placeLeft (10, 60);
    areas.divisionButton = placeLeft (14, 64);
    areas.bankButton = placeLeft (6, 46);

    auto x = 16;
    const auto placeRight = [&] (int width, int gapAfter)
    {
        const auto w = takeW (width);
        juce::Rectangle<int> area (x, toolY, w, toolH);
        x += w + takeW (gapAfter);
        return area;
    };
    areas.undo = placeRight (30, 4);
    areas.redo = placeRight (30, 14);
    areas.segmentPrev = placeRight (30, 4);
    areas.segmentDisplay = placeRight (46, 4);
    areas.segmentNext = placeRight (30, 12);
    areas.lengthPrev = placeRight (30, 4);
    areas.lengthDisplay = placeRight (46, 4);
    areas.lengthNext = placeRight (30, 10);
    areas.zoomIn = placeRight (30, 24);
    areas.zoomOut = placeRight (30, 20);
    areas.follow = placeRight (30, 18);
    areas.clear = placeRight (30, 14);
    areas.copy = placeRight (30, 14);
    areas.paste = placeRight (30, 14);
    areas.select = placeRight (30, 0);
    tempoEditor.setBounds (areas.tempo);
    swingEditor.setBounds (areas.swing);

    const auto bandH = juce::jmin (rest, 80);
    const auto laneTopGap = take (8);
    const auto laneTop = toolY + toolH + laneTopGap;
    const auto regionH = juce::jmax (0, rest - bandH);
    const auto B = laneTop + regionH;
    const auto cx = innerW / 2;
    areas.playButton = { cx - 29, B + 18, 44, 44 };
    areas.recordButton = { cx + 29, B + 24, 33, 32 };
    areas.playLed = { cx - 12, B + 4, 10, 10 };
    areas.recordLed = { cx + 29 + 33 / 2 - 5, B + 4, 10, 10 };

    const auto headerW = juce::jmin (innerW, 184);
    const auto headerGap = juce::jmin (innerW - headerW, 6);
    areas.rowHeader = { 16, laneTop, headerW, regionH };
    juce::Rectangle<int> lane (16 + headerW + headerGap, laneTop, innerW - headerW - headerGap, regionH);

    timeZoomedAtLayout = timeZoom > 1.0001;
    if (timeZoomedAtLayout)
    {
        areas.timeScrollStrip = lane.removeFromBottom (juce::jmin (lane.getHeight(), 24));
        lane.removeFromBottom (juce::jmin (lane.getHeight(), 6));
    }

    if (isPiano())
    {
        areas.velocityLane = lane.removeFromBottom (juce::jmin (lane.getHeight(), 56));
        lane.removeFromBottom (juce::jmin (lane.getHeight(), 6));
        areas.lane = lane;
        if (const auto base = baseRowHeight(); base > 0)
            areas.lane.setHeight (juce::jmax (base, lane.getHeight() - lane.getHeight() % base));
    }
    else
    {
        areas.lane = lane;
    }

    const auto thickness = (minGridRowHeight > 0 || minPianoRowHeight > 0) ? 18 : 12;
    const auto k = juce::jlimit (60, 160, juce::roundToInt (baseRowHeight() * 2.5));
    const auto s = juce::jmin (k, areas.lane.getHeight() / 2);
    laneZoomSlider.setBounds (16, areas.lane.getBottom() - s, thickness, juce::jmax (s, 0));
    rowScrollBar.setBounds (16, areas.lane.getY(), thickness, juce::jmax (areas.lane.getHeight() - s - 4, 0));
    rowScroll = juce::jlimit (0, maxRowScroll(), rowScroll);
    updateRowScrollBar();
    if (pendingRevealRow >= 0 && baseRowHeight() > 0 && areas.lane.getHeight() > 0)
        revealPendingRow();

    const auto strip = areas.timeScrollStrip;
    if (strip.isEmpty())
        timeScrollBar.setBounds ({});
    else
        timeScrollBar.setBounds (strip.getX(), strip.getY() + 2, strip.getWidth(), strip.getHeight() < 5 ? 0 : strip.getHeight() - 4);
    clampTimeZoomAndScroll();
}

//==============================================================================
void DrumGridEditorComponent::setDivision (int quantizeCode)
{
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
    if (index == division)
        return;
    division = index;
    clampTimeZoomAndScroll();
    repaint();
}

void DrumGridEditorComponent::setMinimumRowHeights (int grid, int piano)
{
    grid = juce::jmax (0, grid);
    piano = juce::jmax (0, piano);
    if (grid == minGridRowHeight && piano == minPianoRowHeight)
        return;
    minGridRowHeight = grid;
    minPianoRowHeight = piano;
    resized();
    repaint();
}

void DrumGridEditorComponent::zoomTime (int direction)
{
    if (isGestureActive())
        return;
    const auto zoom = juce::jlimit (1.0, 128.0, direction > 0 ? timeZoom * 1.5 : timeZoom / 1.5);
    if (std::abs (zoom - timeZoom) < 0.0001)
        return;
    auto f = visibleWidth() * 0.5;
    if (primaryHitId >= 0)
        if (const auto hit = findHit (primaryHitId))
            if (const auto row = rowForHit (*hit); row >= 0)
            {
                const auto rect = hitRect (*hit, row);
                const auto x = rect.getX();
                if (rect.getBottom() > areas.lane.getY() && rect.getY() < areas.lane.getBottom() && x >= areas.lane.getX() + laneMargin
                    && x < areas.lane.getRight())
                    f = x - (areas.lane.getX() + laneMargin);
            }
    const auto oldWidth = static_cast<double> (juce::jmax (contentWidth(), 1));
    const auto fraction = (timeScroll + f) / oldWidth;
    timeZoom = zoom;
    timeScroll = juce::roundToInt (contentWidth() * fraction - f);
    clampTimeZoomAndScroll();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::clampTimeZoomAndScroll()
{
    timeZoom = juce::jlimit (1.0, 128.0, timeZoom);
    timeScroll = juce::jlimit (0, maxTimeScroll(), timeScroll);
    if (timeZoom <= 1.0001)
        timeScroll = 0;
    updateTimeScrollBar();
}

void DrumGridEditorComponent::updateTimeScrollBar()
{
    if ((timeZoom > 1.0001) != timeZoomedAtLayout && ! inLayout)
    {
        resized();
        return;
    }
    const auto shown = contentWidth() > visibleWidth();
    timeScrollBar.setVisible (shown);
    if (shown)
    {
        const juce::ScopedValueSetter<bool> updating (updatingTimeScrollBar, true);
        timeScrollBar.setRangeLimits (0.0, contentWidth(), juce::dontSendNotification);
        timeScrollBar.setCurrentRange (timeScroll, visibleWidth(), juce::dontSendNotification);
    }
}

void DrumGridEditorComponent::updateRowScrollBar()
{
    const auto maximum = maxRowScroll();
    rowScrollBar.setVisible (maximum > 0);
    if (maximum > 0)
    {
        const juce::ScopedValueSetter<bool> updating (updatingRowScrollBar, true);
        const auto laneHeight = areas.lane.getHeight();
        rowScrollBar.setRangeLimits (0.0, maximum + laneHeight, juce::dontSendNotification);
        rowScrollBar.setCurrentRange (rowScroll, laneHeight, juce::dontSendNotification);
    }
}

void DrumGridEditorComponent::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    if (bar == &timeScrollBar && ! updatingTimeScrollBar)
        setTimeScroll (juce::roundToInt (start));
    else if (bar == &rowScrollBar && ! updatingRowScrollBar)
        setRowScroll (juce::roundToInt (start));
}

void DrumGridEditorComponent::setTimeScroll (int px)
{
    const auto value = juce::jlimit (0, maxTimeScroll(), px);
    if (value == timeScroll)
        return;
    timeScroll = value;
    updateTimeScrollBar();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::setRowScroll (int px)
{
    pendingRevealRow = -1;
    const auto value = juce::jlimit (0, maxRowScroll(), px);
    if (value == rowScroll)
        return;
    rowScroll = value;
    updateRowScrollBar();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::scrollToRow (int row)
{
    const auto laneHeight = areas.lane.getHeight();
    const auto base = baseRowHeight();
    if (row < 0 || row >= rowCount() || laneHeight < 1 || base < 1)
        return;
    if (isPiano() && ! hasCustomRowHeights())
        setRowScroll (juce::jmax (row - laneHeight / base / 2, 0) * base);
    else
        setRowScroll (rowHeight (row) / 2 + rowTop (row) - laneHeight / 2);
}

void DrumGridEditorComponent::revealPendingRow()
{
    if (pendingRevealRow >= 0 && baseRowHeight() > 0 && areas.lane.getHeight() > 0)
    {
        const auto row = std::exchange (pendingRevealRow, -1);
        scrollToRow (row);
    }
}

void DrumGridEditorComponent::relayout()
{
    resized();
    rowScroll = juce::jlimit (0, maxRowScroll(), rowScroll);
    updateRowScrollBar();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::setLaneZoom (float zoom)
{
    auto z = juce::jlimit (0.5f, 4.0f, zoom);
    if (std::abs (z - 1.0f) <= 0.01f)
        z = 1.0f;
    if (static_cast<float> (laneZoomSlider.getValue()) != z)
        laneZoomSlider.setValue (z, juce::dontSendNotification);
    if (z == laneZoom)
        return;
    const auto laneHeight = areas.lane.getHeight();
    std::optional<std::pair<int, float>> anchor;
    if (laneHeight >= 1 && baseRowHeight() >= 1)
    {
        const auto c = rowScroll + laneHeight / 2;
        const auto a = rowAtOffset (c);
        auto h = rowHeight (a);
        if (h < 2)
            h = 1;
        anchor = std::make_pair (a, juce::jlimit (0.0f, 1.0f, static_cast<float> (c - rowTop (a)) / static_cast<float> (h)));
    }
    laneZoom = z;
    resized();
    if (anchor.has_value())
    {
        pendingRevealRow = -1;
        setRowScroll (juce::roundToInt (static_cast<float> (rowHeight (anchor->first)) * anchor->second) + rowTop (anchor->first)
                      - areas.lane.getHeight() / 2);
    }
    updateRowScrollBar();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::setLaneScale (int index, float value)
{
    if (isPiano())
    {
        if (index >= 0 && index < 128)
            noteLaneScale[static_cast<size_t> (index)] = value;
    }
    else if (index >= 0 && index < 32)
    {
        padLaneScale[static_cast<size_t> (index)] = value;
    }
}

//==============================================================================
int DrumGridEditorComponent::selectionIndexOfRow (int row) const
{
    return isPiano() ? row : padForRow (row);
}

void DrumGridEditorComponent::setRowSelected (int row, bool selected)
{
    const auto index = selectionIndexOfRow (row);
    if (isPiano())
    {
        if (index >= 0 && index < 128)
            keySelected[static_cast<size_t> (index)] = selected;
    }
    else if (index >= 0 && index < 32)
    {
        rowSelected[static_cast<size_t> (index)] = selected;
    }
}

bool DrumGridEditorComponent::isRowSelected (int row) const
{
    const auto index = selectionIndexOfRow (row);
    if (isPiano())
        return index >= 0 && index < 128 && keySelected[static_cast<size_t> (index)];
    return index >= 0 && index < 32 && rowSelected[static_cast<size_t> (index)];
}

void DrumGridEditorComponent::selectRow (int row, juce::ModifierKeys modifiers)
{
    if (row < 0 || row >= rowCount())
        return;
    const auto anchorRow = [this]
    {
        if (rowSelectionAnchor < 0)
            return -1;
        if (isPiano())
            return rowSelectionAnchor < pianoRows ? rowSelectionAnchor : -1;
        for (int r = 0; r < rowCount(); ++r)
            if (padForRow (r) == rowSelectionAnchor)
                return r;
        return -1;
    }();
    if (modifiers.isShiftDown() && anchorRow >= 0)
    {
        for (int r = juce::jmin (anchorRow, row); r <= juce::jmax (anchorRow, row); ++r)
            setRowSelected (r, true);
    }
    else if (modifiers.isCommandDown() || modifiers.isShiftDown())
    {
        setRowSelected (row, ! isRowSelected (row));
        rowSelectionAnchor = selectionIndexOfRow (row);
    }
    else
    {
        clearRowSelection();
        setRowSelected (row, true);
        rowSelectionAnchor = selectionIndexOfRow (row);
    }
    repaint();
}

void DrumGridEditorComponent::selectAllRows()
{
    for (int r = 0; r < rowCount(); ++r)
        setRowSelected (r, true);
    repaint();
}

void DrumGridEditorComponent::clearRowSelection()
{
    if (isPiano())
        keySelected.fill (false);
    else
        rowSelected.fill (false);
    rowSelectionAnchor = -1;
    repaint();
}

bool DrumGridEditorComponent::hasRowSelection() const
{
    if (isPiano())
        return std::any_of (keySelected.begin(), keySelected.end(), [] (bool b)
                            { return b; });
    return std::any_of (rowSelected.begin(), rowSelected.end(), [] (bool b)
                        { return b; });
}

//==============================================================================
void DrumGridEditorComponent::open()
{
    division = 3;
    if (auto* segment = activeSegment())
        setDivision (segment->getQuantize());
    mode = 0;
    copiedSegment = -1;
    bankFilter = padManager != nullptr ? juce::jlimit (0, 3, padManager->getActiveBank()) : 0;
    timeZoom = 1.0;
    showAllPads = true;
    rowScroll = 0;
    timeScroll = 0;
    if (! getLocalBounds().isEmpty())
        resized();
    pendingRevealRow = newestShownHitRow();
    updateRowScrollBar();
    revealPendingRow();
    updateTimeScrollBar();
    selectMode = false;
    clearHitSelection();
    if (! (isRecording && isRecording()) && recompilePlayback)
        recompilePlayback();
    setVisible (true);
    toFront (false);
    takeFocus (*this);
    playheadTick = -1;
    markPlayheadStale();
    startTimer (16);
    repaint();
    if (controlRegistry != nullptr)
    {
        buildAssignHotspots();
        controlRegistration.attach (controlRegistry, buildAssignDescriptors());
    }
}

void DrumGridEditorComponent::setMode (int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    rowSelected.fill (false);
    keySelected.fill (false);
    rowSelectionAnchor = -1;
    if (! selectedHitIds.empty())
    {
        selectedHitIds.clear();
        primaryHitId = -1;
    }
    rowScroll = 0;
    pendingRevealRow = isPiano() ? juce::jlimit (0, 87, 48 - juce::roundToInt (currentPadPitch())) : -1;
    resized();
    clampTimeZoomAndScroll();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::toggleMode()
{
    setMode (mode == 1 ? 0 : 1);
    clearHitSelection();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::clearHitSelection()
{
    primaryHitId = -1;
    selectedHitIds.clear();
}

void DrumGridEditorComponent::bankSwitched (int) {}

void DrumGridEditorComponent::selectedPadChanged (int)
{
    if (! isPiano() || isGestureActive())
        return;
    clearHitSelection();
    scrollToRow (juce::jlimit (0, 87, 48 - juce::roundToInt (currentPadPitch())));
    repaint();
}

//==============================================================================
void DrumGridEditorComponent::timerCallback()
{
    if (sequencerModel == nullptr)
        return;
    autoscrollMarquee();
    hitWaveforms.setSources (padManager, sampleCache);
    if (hitWaveforms.buildPendingThumbnails() > 0)
        repaint();

    const auto tempo = currentTempo();
    if (std::abs (tempo - lastShownTempo) > std::numeric_limits<double>::epsilon() * juce::jmax (std::abs (tempo), 1.0))
    {
        lastShownTempo = tempo;
        repaint();
    }

    if (playingSongStep && segmentOfSongStep && ! isGestureActive())
    {
        const auto step = playingSongStep();
        if (step >= 0)
        {
            const auto s = segmentOfSongStep (step);
            if (s >= 0 && s <= 99 && s != activeSegmentIndex())
            {
                writeActiveSegment (*sequencerModel, s);
                clearHitSelection();
                playheadTick = -1;
                markPlayheadStale();
                resized();
                clampTimeZoomAndScroll();
                repaint();
            }
        }
    }

    bool playing = false;
    double position = 0.0;
    if (isTransportPlaying)
    {
        playing = isTransportPlaying();
        position = transportPosition ? transportPosition() : 0.0;
    }
    else if (internalTransport != nullptr)
    {
        playing = internalTransport->playing.load();
        position = internalTransport->positionQuarterNotes.load();
    }
    else
    {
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
        const auto raw = static_cast<int> (std::llround (position * ppq()));
        tick = ((raw % length) + length) % length;
        const auto v = visibleWidth();
        if (followPlayhead && contentWidth() > v && v >= 2 && ! isGestureActive())
        {
            const auto x = static_cast<double> (tick) / length * contentWidth();
            if (x < timeScroll + 0.2 * v)
                setTimeScroll (juce::roundToInt (x - 0.2 * v));
            else if (x > timeScroll + 0.8 * v)
                setTimeScroll (juce::roundToInt (x - 0.8 * v));
        }
        column = juce::roundToInt (tickToX (tick));
    }
    if (column == playheadX)
        return;
    const auto stale = playheadX == -2;
    const auto before = playheadColumn (playheadTick);
    playheadX = column;
    playheadTick = tick;
    if (stale)
        repaint();
    else
    {
        // Only the columns the bar leaves and enters change.
        if (! before.isEmpty())
            repaint (before);
        if (const auto after = playheadColumn (playheadTick); ! after.isEmpty())
            repaint (after);
    }
}
} // namespace tulo
