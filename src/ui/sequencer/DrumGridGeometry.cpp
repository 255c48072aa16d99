#include "DrumGridGeometry.h"

#include "edit/PadLookup.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/sequencer/DrumGridEditorServices.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int pianoRows = DrumGridGeometry::pianoRows;
    constexpr int laneMargin = DrumGridGeometry::laneMargin;

    struct DivisionEntry
    {
        const char* label;
        int denominator;
        bool triplet;
    };

    constexpr DivisionEntry divisions[] = { { "1/4", 4, false }, { "1/8", 8, false }, { "1/8t", 8, true }, { "1/16", 16, false }, { "1/16t", 16, true }, { "1/32", 32, false }, { "1/32t", 32, true }, { "HiRes", 0, false } };

    std::pair<int, int> pitchWindowRows (float padPitch)
    {
        const auto b = juce::jlimit (-16, 16, juce::roundToInt (padPitch));
        const auto top = b + 7 >= 15 ? 33 : juce::jlimit (0, 87, 41 - b);
        const auto bottom = juce::jlimit (0, 87, 48 - juce::jmax (b - 8, -16));
        return { top, bottom };
    }

    juce::Rectangle<int> lampUnder (const juce::Rectangle<int>& button, int lamp, const juce::Rectangle<int>& row)
    {
        if (button.isEmpty() || lamp <= 0)
            return {};
        const juce::Rectangle<int> area (button.getCentreX() - lamp / 2, button.getBottom() + 1, lamp, lamp);
        return row.getBottom() >= area.getBottom() ? area : juce::Rectangle<int>();
    }
} // namespace

DrumGridGeometry::DrumGridGeometry (const DrumGridViewState& viewState, const DrumGridEditorServices& wired)
    : state (viewState), services (wired)
{
}

bool DrumGridGeometry::isPiano() const noexcept
{
    return state.isPiano();
}

//==============================================================================
int DrumGridGeometry::divisionTicksFor (int index, int ppqValue, int gridPpq)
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

juce::String DrumGridGeometry::divisionLabel (int index)
{
    return index >= 0 && index <= 7 ? juce::String (divisions[index].label) : juce::String ("?");
}

int DrumGridGeometry::divisionTicks() const
{
    return divisionTicksFor (state.division, services.ppq(), services.gridPpq());
}

int DrumGridGeometry::segmentTicks() const
{
    if (services.sequencerModel == nullptr)
        return 0;
    const auto ppq = services.ppq();
    if (auto* segment = services.activeSegment())
        return segment->ticksPerBar (ppq) * segment->getLengthBars();
    // A segment not made yet reads as its defaults: 2 bars of 4/4.
    return ppq * 4 * 2;
}

int DrumGridGeometry::visibleWidth() const
{
    return juce::jmax (areas().lane.getWidth() - laneMargin, 1);
}

int DrumGridGeometry::contentWidth() const
{
    const auto visible = visibleWidth();
    return juce::jmax (visible, static_cast<int> (std::ceil (visible * state.timeZoom)));
}

int DrumGridGeometry::maxTimeScroll() const
{
    return juce::jmax (contentWidth() - visibleWidth(), 0);
}

float DrumGridGeometry::tickToX (int tick) const
{
    const auto ticks = segmentTicks();
    return tickToX (tick, ticks, ticks < 1 ? 0 : contentWidth());
}

float DrumGridGeometry::tickToX (int tick, int ticks, int width) const
{
    const auto origin = static_cast<float> (areas().lane.getX() + laneMargin);
    if (ticks < 1)
        return origin;
    return static_cast<float> (width * (static_cast<double> (tick) / ticks)) + origin - static_cast<float> (state.timeScroll);
}

int DrumGridGeometry::xToTick (int x) const
{
    const auto ticks = segmentTicks();
    const auto width = contentWidth();
    if (ticks <= 0 || width <= 0)
        return 0;
    const auto offset = static_cast<double> (state.timeScroll + x - areas().lane.getX() - laneMargin);
    const auto tick = static_cast<int> (std::round (offset / width * ticks));
    return juce::jlimit (0, ticks, tick);
}

int DrumGridGeometry::snapDown (int tick) const
{
    const auto c = juce::jmin (juce::jmax (tick, 0), segmentTicks() - 1);
    if (c <= 0)
        return 0;
    return c - c % divisionTicks();
}

int DrumGridGeometry::snapNearest (int tick) const
{
    const auto d = divisionTicks();
    const auto t = tick + d / 2;
    return t - ((t % d) + d) % d;
}

double DrumGridGeometry::laneDivisionWidth() const
{
    return static_cast<double> (tickToX (divisionTicks()) - tickToX (0));
}

double DrumGridGeometry::ticksPerSecond() const
{
    const auto tempo = services.currentTempo();
    return tempo > 0.0 ? services.ppq() * tempo / 60.0 : 0.0;
}

//==============================================================================
int DrumGridGeometry::rowCount() const
{
    return isPiano() ? pianoRows : (state.showAllPads ? 32 : 8);
}

int DrumGridGeometry::padForRow (int row) const
{
    if (isPiano() || row < 0 || row >= rowCount())
        return -1;
    return state.showAllPads ? row : row + 8 * state.bankFilter;
}

int DrumGridGeometry::selectionIndexOfRow (int row) const
{
    return isPiano() ? row : padForRow (row);
}

int DrumGridGeometry::baseRowHeightFor (int laneHeight) const
{
    if (laneHeight <= 0)
        return 0;
    const auto q = laneHeight / (isPiano() ? 25 : 8);
    const auto m = isPiano() ? state.minPianoRowHeight : state.minGridRowHeight;
    if (q < 2)
        return m < 2 ? 1 : m;
    return juce::jmax (q, m);
}

int DrumGridGeometry::baseRowHeight() const
{
    return baseRowHeightFor (areas().lane.getHeight());
}

float DrumGridGeometry::laneScale (int row) const
{
    float scale = 1.0f;
    if (isPiano())
        scale = row >= 0 && row < 128 ? state.noteLaneScale[static_cast<size_t> (row)] : 1.0f;
    else
    {
        const auto pad = state.showAllPads ? row : row + 8 * state.bankFilter;
        scale = pad >= 0 && pad < 32 ? state.padLaneScale[static_cast<size_t> (pad)] : 1.0f;
    }
    return scale > 0.0f ? scale : 1.0f;
}

int DrumGridGeometry::rowHeight (int row) const
{
    const auto base = baseRowHeight();
    if (base <= 0)
        return 0;
    const auto s = laneScale (row) * state.laneZoom;
    if (s == 1.0f)
        return base;
    const auto height = juce::roundToInt (static_cast<float> (base) * s);
    return height < 9 ? 8 : height;
}

int DrumGridGeometry::rowTop (int row) const
{
    const auto r = juce::jlimit (0, rowCount(), row);
    if (! hasCustomRowHeights())
        return r * baseRowHeight();
    int top = 0;
    for (int i = 0; i < r; ++i)
        top += rowHeight (i);
    return top;
}

int DrumGridGeometry::rowAtOffset (int offset) const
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

bool DrumGridGeometry::hasCustomRowHeights() const
{
    if (state.laneZoom != 1.0f)
        return true;
    const auto count = rowCount();
    for (int r = 0; r < count; ++r)
    {
        float raw = 0.0f;
        if (isPiano())
            raw = state.noteLaneScale[static_cast<size_t> (r)];
        else
            raw = state.padLaneScale[static_cast<size_t> (state.showAllPads ? r : r + 8 * state.bankFilter)];
        if (raw > 0.0f && raw != 1.0f)
            return true;
    }
    return false;
}

int DrumGridGeometry::maxRowScroll() const
{
    const auto laneHeight = areas().lane.getHeight();
    if (isPiano() && ! hasCustomRowHeights())
    {
        const auto h = baseRowHeight();
        if (h <= 0)
            return 0;
        return juce::jmax (0, h * (pianoRows - laneHeight / h));
    }
    return juce::jmax (rowTop (rowCount()) - laneHeight, 0);
}

juce::Rectangle<int> DrumGridGeometry::rowBounds (int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto& lane = areas().lane;
    return { lane.getX(), lane.getY() + rowTop (row) - state.rowScroll, lane.getWidth(), rowHeight (row) };
}

int DrumGridGeometry::rowAtY (int y) const
{
    const auto& lane = areas().lane;
    if (y < lane.getY() || y >= lane.getBottom() || baseRowHeight() <= 0)
        return -1;
    const auto offset = y + state.rowScroll - lane.getY();
    if (offset < 0 || offset >= rowTop (rowCount()))
        return -1;
    return rowAtOffset (offset);
}

int DrumGridGeometry::rowAtYClamped (int y) const
{
    if (areas().lane.getHeight() <= 0 || baseRowHeight() <= 0)
        return 0;
    const auto offset = y + state.rowScroll - areas().lane.getY();
    return juce::jlimit (0, rowCount() - 1, offset < 0 ? 0 : rowAtOffset (offset));
}

//==============================================================================
int DrumGridGeometry::currentPad() const
{
    auto* padManager = services.padManager;
    if (padManager == nullptr)
        return 0;
    const auto pad = juce::jlimit (0, 31, padManager->getSelectedPad());
    if (const auto* multi = padManager->getBankMultiMode (pad / 8); multi != nullptr && multi->getActiveMode() != 0)
        return (pad / 8) * 8 + juce::jlimit (0, 7, multi->getSourcePad());
    return pad;
}

float DrumGridGeometry::currentPadPitch() const
{
    const auto* pad = services.padParameters (currentPad());
    return pad != nullptr ? pad->getLiveSnapshot().pitch.get() : 0.0f;
}

bool DrumGridGeometry::currentPadHasInstrument() const
{
    return services.padManager != nullptr && padHasInstrument (*services.padManager, currentPad());
}

float DrumGridGeometry::basePitch (const SequencerEvent& hit) const
{
    if (hit.capturedBasePitch.has_value() && std::isfinite (*hit.capturedBasePitch) && ! (isPiano() && currentPadHasInstrument()))
        return *hit.capturedBasePitch;
    return currentPadPitch();
}

int DrumGridGeometry::pianoRowOf (const SequencerEvent& hit) const
{
    return juce::jlimit (0, pianoRows - 1, 48 - juce::roundToInt (basePitch (hit) + hit.pitchOffset));
}

int DrumGridGeometry::rowForHit (const SequencerEvent& hit) const
{
    if (isPiano())
        return hit.eventPad == currentPad() ? pianoRowOf (hit) : -1;
    if (hit.eventPad < 0 || hit.eventPad > 31)
        return -1;
    if (state.showAllPads)
        return hit.eventPad;
    const auto row = hit.eventPad - 8 * state.bankFilter;
    return row >= 0 && row < 8 ? row : -1;
}

int DrumGridGeometry::pitchClassOfRow (int row) const
{
    const auto r = juce::jlimit (0, pianoRows - 1, row);
    if (isPiano() && currentPadHasInstrument())
    {
        int root = 60;
        if (const auto* pad = services.padParameters (currentPad()))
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

bool DrumGridGeometry::isPitchWindowActive() const
{
    return isPiano() && services.spMode() && ! currentPadHasInstrument();
}

bool DrumGridGeometry::isRowInPitchWindow (int row) const
{
    if (! isPitchWindowActive())
        return true;
    const auto [top, bottom] = pitchWindowRows (currentPadPitch());
    return row >= top && row <= bottom;
}

int DrumGridGeometry::clampPianoRow (int row, int keepRow) const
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

double DrumGridGeometry::pitchRatio (float base, const SequencerEvent& hit) const
{
    const auto b = hit.capturedBasePitch.has_value() && std::isfinite (*hit.capturedBasePitch) ? *hit.capturedBasePitch : base;
    return std::pow (2.0, (hit.pitchOffset + b) / 12.0);
}

bool DrumGridGeometry::padUsesGate (int pad) const
{
    const auto* parameters = services.padParameters (pad);
    return parameters != nullptr && parameters->getLiveSnapshot().triggerMode.get() == 1;
}

//==============================================================================
juce::Rectangle<float> DrumGridGeometry::hitRect (const SequencerEvent& hit, int row) const
{
    // Read once for the hit: the segment's length parses its time signature.
    const auto ticks = segmentTicks();
    const auto content = contentWidth();
    const auto x = tickToX (hit.tick, ticks, content);
    auto width = juce::jlimit (8.0f, 16.0f, static_cast<float> (0.85 * divisionTicks() * content / juce::jmax (ticks, 1)));
    if (padUsesGate (hit.eventPad) && hit.gateLength > 0)
        width = juce::jmax (width, tickToX (hit.tick + hit.gateLength, ticks, content) - x);
    const auto bounds = rowBounds (row);
    return { x, static_cast<float> (bounds.getY() + 2), width, static_cast<float> (bounds.getHeight() - 4) };
}

int DrumGridGeometry::hitInPlace (int row, int stepTick) const
{
    const auto anyOfPad = isPiano() && ! currentPadHasInstrument();
    const auto pad = currentPad();
    for (const auto& hit : services.segmentHits())
    {
        const auto inPlace = anyOfPad ? hit.eventPad == pad : rowForHit (hit) == row;
        if (inPlace && snapDown (hit.tick) == stepTick)
            return hit.eventId;
    }
    return -1;
}

juce::Range<int> DrumGridGeometry::stepColumns (int stepTick) const
{
    const auto& lane = areas().lane;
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

int DrumGridGeometry::newestShownHitRow() const
{
    int row = -1;
    int newest = std::numeric_limits<int>::min();
    for (const auto& hit : services.segmentHits())
        if (const auto r = rowForHit (hit); r >= 0 && hit.eventId > newest)
        {
            newest = hit.eventId;
            row = r;
        }
    return row;
}

bool DrumGridGeometry::isTrimHandleAt (const SequencerEvent& hit, int x) const
{
    if (isPiano() || ! padUsesGate (hit.eventPad) || hit.gateLength <= 0)
        return false;
    const auto rect = hitRect (hit, rowForHit (hit));
    const auto h = juce::jlimit (6.0f, 12.0f, 0.3f * rect.getWidth());
    return std::abs (static_cast<float> (x) - rect.getX()) <= h;
}

int DrumGridGeometry::laneDividerAt (int x, int y) const
{
    const auto& lane = areas().lane;
    if (x < areas().rowHeader.getX() || x >= lane.getX() || lane.getHeight() <= 0)
        return -1;
    if (y < lane.getY() - 3 || y > lane.getBottom() + 3)
        return -1;
    const auto count = rowCount();
    for (int r = 0; r < count; ++r)
    {
        const auto border = lane.getY() + rowTop (r + 1) - state.rowScroll;
        if (border > y + 3)
            break;
        if (border < lane.getY() || border > lane.getBottom())
            continue;
        if (std::abs (border - y) <= 3)
            return r;
    }
    return -1;
}

juce::Rectangle<int> DrumGridGeometry::playheadColumn (int tick) const
{
    const auto& lane = areas().lane;
    if (tick < 0 || lane.isEmpty())
        return {};
    const auto x = tickToX (tick);
    if (x < static_cast<float> (lane.getX()) || x > static_cast<float> (lane.getRight()))
        return {};
    auto bottom = lane.getBottom();
    const auto& strip = areas().velocityLane;
    if (isPiano() && strip.getWidth() > 0 && strip.getHeight() > 0)
        bottom = juce::jmax (bottom, strip.getBottom());
    return { static_cast<int> (std::floor (x)) - 2, lane.getY(), 5, bottom - lane.getY() };
}

//==============================================================================
void DrumGridGeometry::buttonMetrics (int row, int& size, int& lamp, int& top) const
{
    size = 0;
    lamp = 0;
    top = 0;
    const auto bounds = rowBounds (row);
    const auto h = bounds.getHeight();
    if (h < 7)
        return;
    const auto s = juce::jmin (static_cast<int> ((h - 7) / 1.32), 32);
    int block = 0;
    if (s < 16)
    {
        size = juce::jmin (h - 6, 32);
        block = size;
    }
    else
    {
        size = s;
        lamp = juce::jmax (juce::roundToInt (0.32 * s), 5);
        block = s + 1 + lamp;
    }
    top = bounds.getY() + h / 2 - block / 2;
}

juce::Rectangle<int> DrumGridGeometry::clearButtonBounds (int row) const
{
    if (isPiano() || padForRow (row) < 0)
        return {};
    int size = 0, lamp = 0, top = 0;
    buttonMetrics (row, size, lamp, top);
    if (size <= 0)
        return {};
    return { areas().rowHeader.getRight() - size - 4, top, size, size };
}

juce::Rectangle<int> DrumGridGeometry::soloButtonBounds (int row) const
{
    const auto clear = clearButtonBounds (row);
    if (clear.isEmpty())
        return {};
    return clear.translated (-clear.getWidth() - 6, 0);
}

juce::Rectangle<int> DrumGridGeometry::muteButtonBounds (int row) const
{
    const auto solo = soloButtonBounds (row);
    if (solo.isEmpty())
        return {};
    return solo.translated (-solo.getWidth() - 4, 0);
}

juce::Rectangle<int> DrumGridGeometry::muteLampBounds (int row) const
{
    int size = 0, lamp = 0, top = 0;
    buttonMetrics (row, size, lamp, top);
    return lampUnder (muteButtonBounds (row), lamp, rowBounds (row));
}

juce::Rectangle<int> DrumGridGeometry::soloLampBounds (int row) const
{
    int size = 0, lamp = 0, top = 0;
    buttonMetrics (row, size, lamp, top);
    return lampUnder (soloButtonBounds (row), lamp, rowBounds (row));
}

juce::Rectangle<int> DrumGridGeometry::padButtonBounds (int row) const
{
    if (isPiano() || padForRow (row) < 0)
        return {};
    const auto bounds = rowBounds (row);
    const auto left = areas().rowHeader.getX() + (state.hasMinimumRowHeights() ? 22 : 16);
    const auto mute = muteButtonBounds (row);
    const auto available = mute.isEmpty() ? bounds.getHeight() - 5 : juce::jmax (8, mute.getX() - left - 6);
    auto side = juce::jmin (bounds.getHeight() - 5, available);
    if (side < 9)
        side = 8;
    return { left, bounds.getY() + (bounds.getHeight() - side) / 2, side, side };
}

//==============================================================================
DrumGridAreas DrumGridGeometry::layOut (int W, int H, int inset) const
{
    const auto innerW = W >= 33 ? W - 32 : 0;
    const auto innerH = H >= 33 ? H - 32 : 0;
    DrumGridAreas a;
    a.background = { 0, 0, W, H };

    const auto titleH = juce::jmin (innerH, 30);
    a.closeButton = { innerW - inset - 14, 8, 30, 30 };
    a.helpButton = { innerW - inset - 54, 8, 30, 30 };
    a.modeSwitch = { a.helpButton.getX() - 114, 2, 46, 42 };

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
    a.tempo = { innerW - tempoW + 16, toolY, tempoW, toolH };
    auto right = a.tempo.getX();
    const auto placeLeft = [&] (int gapW, int width)
    {
        right -= takeW (gapW);
        const auto w = takeW (width);
        right -= w;
        return juce::Rectangle<int> (right, toolY, w, toolH);
    };
    a.swing = placeLeft (10, 60);
    a.divisionButton = placeLeft (14, 64);
    a.bankButton = placeLeft (6, 46);

    auto x = 16;
    const auto placeRight = [&] (int width, int gapAfter)
    {
        const auto w = takeW (width);
        juce::Rectangle<int> area (x, toolY, w, toolH);
        x += w + takeW (gapAfter);
        return area;
    };
    a.undo = placeRight (30, 4);
    a.redo = placeRight (30, 14);
    a.segmentPrev = placeRight (30, 4);
    a.segmentDisplay = placeRight (46, 4);
    a.segmentNext = placeRight (30, 12);
    a.lengthPrev = placeRight (30, 4);
    a.lengthDisplay = placeRight (46, 4);
    a.lengthNext = placeRight (30, 10);
    a.zoomIn = placeRight (30, 24);
    a.zoomOut = placeRight (30, 20);
    a.follow = placeRight (30, 18);
    a.clear = placeRight (30, 14);
    a.copy = placeRight (30, 14);
    a.paste = placeRight (30, 14);
    a.select = placeRight (30, 0);

    const auto bandH = juce::jmin (rest, 80);
    const auto laneTopGap = take (8);
    const auto laneTop = toolY + toolH + laneTopGap;
    const auto regionH = juce::jmax (0, rest - bandH);
    const auto B = laneTop + regionH;
    const auto cx = innerW / 2;
    a.playButton = { cx - 29, B + 18, 44, 44 };
    a.recordButton = { cx + 29, B + 24, 33, 32 };
    a.playLed = { cx - 12, B + 4, 10, 10 };
    a.recordLed = { cx + 29 + 33 / 2 - 5, B + 4, 10, 10 };

    const auto headerW = juce::jmin (innerW, 184);
    const auto headerGap = juce::jmin (innerW - headerW, 6);
    a.rowHeader = { 16, laneTop, headerW, regionH };
    juce::Rectangle<int> lane (16 + headerW + headerGap, laneTop, innerW - headerW - headerGap, regionH);

    if (state.timeZoom > 1.0001)
    {
        a.timeScrollStrip = lane.removeFromBottom (juce::jmin (lane.getHeight(), 24));
        lane.removeFromBottom (juce::jmin (lane.getHeight(), 6));
    }

    a.lane = lane;
    if (isPiano())
    {
        a.velocityLane = lane.removeFromBottom (juce::jmin (lane.getHeight(), 56));
        lane.removeFromBottom (juce::jmin (lane.getHeight(), 6));
        a.lane = lane;
        if (const auto base = baseRowHeightFor (lane.getHeight()); base > 0)
            a.lane.setHeight (juce::jmax (base, lane.getHeight() - lane.getHeight() % base));
    }

    // The row scroll bar and the lane height slider share the header's left column.
    const auto thickness = state.hasMinimumRowHeights() ? 18 : 12;
    const auto k = juce::jlimit (60, 160, juce::roundToInt (baseRowHeightFor (a.lane.getHeight()) * 2.5));
    const auto s = juce::jmin (k, a.lane.getHeight() / 2);
    a.laneZoomSlider = { 16, a.lane.getBottom() - s, thickness, juce::jmax (s, 0) };
    a.rowScrollBar = { 16, a.lane.getY(), thickness, juce::jmax (a.lane.getHeight() - s - 4, 0) };

    const auto strip = a.timeScrollStrip;
    if (! strip.isEmpty())
        a.timeScrollBar = { strip.getX(), strip.getY() + 2, strip.getWidth(), strip.getHeight() < 5 ? 0 : strip.getHeight() - 4 };
    return a;
}
} // namespace tulo
