/*
 * Draws the library rows, their column header and thumbnails, and turns selection, clicks and
 * drags into previews and drag data. Painting does not load waveforms: drawThumbnail puts unknown
 * IDs into pendingThumbnails, and thumbPollTick later takes a few per tick, fills the image cache
 * and repaints the list. selectedRowsChanged and listBoxItemClicked share selectionJustChanged, so
 * that a click which has just changed the selection does not start the preview a second time. The
 * header cells and the texts in the sample rows use matching offsets from the right edge.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include "engine/interfaces/IPadAuditionOverlay.h"
#include "engine/interfaces/IPreviewPlayback.h"
#include "library/LibraryImportService.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "sampleproc/analysis/AudioFingerprint.h"
#include "state/Identifiers.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/ArrowTriangle.h"
#include "ui/waveform/KeyColours.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 headerFill = 0xFF262626;
    constexpr juce::uint32 panelFill = 0xFF1E1E1E;
    constexpr juce::uint32 separator = 0xFF333333;
    constexpr juce::uint32 text = 0xFFCCCCCC;
    constexpr juce::uint32 secondary = 0xFF888888;
    constexpr juce::uint32 accent = 0xFF2796DD;
    // Runs parallel to columnTitles and columnCells: entry i is the viewModel.sortField value for
    // column i, so BPM in column 1 is field 2. The order of all three must change together.
    constexpr std::array<int, 4> sortFields { 0, 2, 3, 4 };
    constexpr std::array<const char*, 4> columnTitles { "Name", "BPM", "Key", "Length" };

    juce::Colour withAlphaByte (juce::uint32 argb, int alpha)
    {
        return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (alpha));
    }

    // Tests isMessage as well as the kind, so a message row is not taken for a sample whatever its
    // kind.
    bool isSampleRow (const LibraryBrowserComponent::ViewModel::Row& row)
    {
        return row.kind == LibraryBrowserComponent::ViewModel::sample && ! row.isMessage;
    }
} // namespace

int LibraryBrowserComponent::getNumRows()
{
    return static_cast<int> (viewModel.rows.size());
}

void LibraryBrowserComponent::layoutColumnHeader (juce::Rectangle<int> header)
{
    columnHeader = header;
    columnHeaderValid = true;
    const auto w = header.getWidth();
    // The right 44 pixels stay free. The narrow columns need 32 + 32 + 38 = 102, and the name
    // takes the rest. A header 300 wide gives a = 256 and n = 154, with cells starting at 0, 154,
    // 186 and 218. These match width - 146, - 114 and - 82 in paintListBoxItem, so change both
    // together.
    const auto a = w - std::min (w, 44);
    auto n = a < 104 ? 1 : a - 102;
    n = std::min (n, a);
    columnCells[0] = { header.getX(), header.getY(), n, header.getHeight() };
    auto x = header.getX() + n;
    auto rest = a - n;
    for (size_t i = 1; i < 4; ++i)
    {
        // In a narrow header the later cells shrink to nothing instead of running into the free
        // strip: a = 50 gives widths of 1, 32, 17 and 0.
        const auto cw = std::min (rest, i == 3 ? 38 : 32);
        columnCells[i] = { x, header.getY(), cw, header.getHeight() };
        x += cw;
        rest -= cw;
    }
}

// Gives the column index, or -1 before the first layout and for points outside the cells, such as
// the free strip at the right.
int LibraryBrowserComponent::hitTestColumnHeader (juce::Point<int> point) const
{
    if (! columnHeaderValid)
        return -1;
    for (size_t i = 0; i < columnCells.size(); ++i)
        if (columnCells[i].contains (point))
            return static_cast<int> (i);
    return -1;
}

void LibraryBrowserComponent::paintColumnHeader (juce::Graphics& g)
{
    if (! columnHeaderValid)
        return;
    g.setColour (withAlphaByte (headerFill, 0x99));
    g.fillRect (columnHeader);
    g.setColour (withAlphaByte (secondary, 0x40));
    g.fillRect (columnHeader.getX(), columnHeader.getBottom() - 1, columnHeader.getWidth(), 1);
    const auto font = MachineAssets::europaFont (11.0f);
    g.setFont (font);
    for (size_t i = 0; i < columnCells.size(); ++i)
    {
        const auto& cell = columnCells[i];
        // The field alone is not enough: a column is marked only when the sort is explicit. Where
        // a sorted column is also hovered, the accent colour wins for the title.
        const auto sorted = viewModel.sortExplicit && viewModel.sortField == sortFields[i];
        const auto hovered = hoveredColumn == static_cast<int> (i);
        if (hovered)
        {
            g.setColour (withAlphaByte (accent, 0x1F));
            g.fillRect (cell);
        }
        const auto colour = juce::Colour (sorted ? accent : hovered ? text
                                                                    : secondary);
        g.setColour (colour);
        const juce::String title (columnTitles[i]);
        const auto tw = juce::roundToInt (std::ceil (font.getStringWidthFloat (title)));
        int arrowX = 0;
        if (i == 0)
        {
            g.drawText (title, cell.getX() + 8, cell.getY(), std::max (cell.getWidth() - 8, 0), cell.getHeight(), juce::Justification::centredLeft, true);
            // The arrow follows the title by 3 pixels, but is held back so that its 9 pixels end
            // within the cell when the title is long.
            arrowX = std::min (cell.getX() + cell.getWidth() - 9, cell.getX() + 8 + tw + 3);
        }
        else
        {
            // A sorted title is centred together with its arrow, which adds 12 pixels: a gap of 3
            // and the arrow's 9. In a cell 32 wide at x = 154, a title of 20 starts at 154 and the
            // arrow at 177, ending on the cell's right edge.
            const auto textX = cell.getX() + cell.getWidth() / 2 - (sorted ? tw + 12 : tw) / 2;
            g.drawText (title, textX, cell.getY(), tw, cell.getHeight(), juce::Justification::centredLeft, false);
            arrowX = textX + tw + 3;
        }
        if (sorted)
        {
            const auto box = juce::Rectangle<float> (static_cast<float> (arrowX), static_cast<float> (cell.getCentreY()) - 4.5f, 9.0f, 9.0f);
            drawArrowTriangle (g, box, viewModel.sortDescending ? ArrowDirection::down : ArrowDirection::up, colour, 0.3f);
        }
    }
}

void LibraryBrowserComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list may ask for a row past the end, for instance after the rows have shrunk, so the
    // index is checked before rowAt.
    if (row < 0 || row >= getNumRows())
        return;
    const auto& r = viewModel.rowAt (row);
    // Depth 2 gives an indent of 24. Message and group rows use it; sample rows keep fixed
    // positions so that their columns line up.
    const auto indent = r.depth * 8 + 8;
    g.setColour (juce::Colour (separator));
    g.fillRect (0, height - 1, width, 1);

    if (r.isMessage)
    {
        g.setFont (MachineAssets::europaFont (13.0f));
        g.setColour (juce::Colour (secondary));
        g.drawText (r.label, indent, 0, std::max (width - indent - 8, 0), height, juce::Justification::centredLeft, true);
        return;
    }

    if (r.kind == ViewModel::sample)
    {
        const auto d = ViewModel::displayInfo (r.record);
        const auto m = static_cast<float> (height / 2);
        // Drawn first, so that the selection tint and the texts lie on top. Without a store no
        // waveform can be fetched, so no request is queued either.
        if (processor.getLibraryStore() != nullptr)
            drawThumbnail (g, r.record.id, { 0, 2, std::max (width - 14, 1), std::max (height - 4, 1) });
        if (selected)
        {
            g.setColour (withAlphaByte (accent, 0x4C));
            g.fillRect (0, 0, width, height);
            g.setColour (juce::Colour (accent));
            g.fillRect (0, 0, 3, height);
        }
        const auto present = r.record.present != 0;
        // One marker fits at the left, and the order decides: the audition diamond goes before all
        // else, then a glowing dot for the sample being previewed, a small grey dot for other
        // samples that are present, and "(!)" for one that is not.
        if (isAuditioningSample (r.record.id))
        {
            juce::Path diamond;
            diamond.startNewSubPath (15.0f, m - 5.0f);
            diamond.lineTo (20.0f, m);
            diamond.lineTo (15.0f, m + 5.0f);
            diamond.lineTo (10.0f, m);
            diamond.closeSubPath();
            g.setColour (juce::Colour (accent));
            g.fillPath (diamond);
        }
        else if (present)
        {
            if (r.record.id == previewedSampleId && previewPlaying)
            {
                g.setColour (juce::Colour (accent).withAlpha (0.2f));
                g.fillEllipse (9.0f, m - 6.0f, 12.0f, 12.0f);
                g.setColour (juce::Colour (accent).withAlpha (0.38f));
                g.fillEllipse (11.0f, m - 4.0f, 8.0f, 8.0f);
                g.setColour (juce::Colour (accent));
                g.fillEllipse (12.4f, m - 2.6f, 5.2f, 5.2f);
            }
            else
            {
                g.setColour (juce::Colour (secondary).withAlpha (0.55f));
                g.fillEllipse (12.8f, m - 2.2f, 4.4f, 4.4f);
            }
        }
        else
        {
            g.setFont (MachineAssets::europaBoldFont (10.0f));
            g.setColour (juce::Colour (secondary));
            g.drawText ("(!)", 8, 0, 14, height, juce::Justification::centred, false);
        }

        const auto favourite = r.record.favorite != 0;
        drawStar (g, static_cast<float> (width - 22), m, 8.0f, favourite, juce::Colour (favourite ? accent : secondary));

        g.setFont (MachineAssets::europaFont (12.0f));
        g.setColour (juce::Colour (secondary));
        g.drawText (d.lengthText, width - 82, 0, 38, height, juce::Justification::centred, false);

        auto keyText = d.keyText;
        auto keyColour = juce::Colour (secondary);
        // "-" stands for no key, and the class text, if there is one, then takes its place. A
        // transparent result means there is no colour for that key, so the grey is kept; otherwise
        // the text would vanish.
        if (keyText != "-")
        {
            const auto c = KeyColours::colourForKey (keyText);
            if (! c.isTransparent())
                keyColour = c;
        }
        else if (d.classText.isNotEmpty())
            keyText = d.classText;
        // This comes after the choice of text and colour, so the question mark and the fading
        // apply to a class text as well as to a key.
        if (d.lowConfidence)
        {
            keyText << "?";
            keyColour = keyColour.withAlpha (static_cast<juce::uint8> (0x8C));
        }
        g.setColour (keyColour);
        g.drawText (keyText, width - 114, 0, 32, height, juce::Justification::centred, false);

        g.setColour (juce::Colour (secondary));
        g.drawText (d.bpmText, width - 146, 0, 32, height, juce::Justification::centred, false);

        g.setFont (MachineAssets::europaFont (14.0f));
        g.setColour (! present ? withAlphaByte (secondary, 0xB2) : juce::Colour (d.pending ? secondary : text));
        // The name starts at 22, clear of the marker, and ends at width - 149, which leaves 3
        // pixels before the BPM column.
        g.drawText (d.name, 22, 0, std::max (width - 171, 0), height, juce::Justification::centredLeft, true);
        return;
    }

    auto x = indent;
    if (r.expandable)
    {
        const auto x0 = static_cast<float> (indent + 4);
        const auto c = static_cast<float> (height / 2);
        juce::Path triangle;
        if (r.expanded)
            triangle.addTriangle (x0, c - 3.0f, x0 + 8.0f, c - 3.0f, x0 + 4.0f, c + 4.0f);
        else
            triangle.addTriangle (x0, c - 4.0f, x0, c + 4.0f, x0 + 6.0f, c);
        g.setColour (juce::Colour (secondary));
        g.fillPath (triangle);
        // The label moves right to clear the triangle; rows that cannot expand keep it at the
        // indent.
        x = indent + 22;
    }
    // The width held back at the right, so that the label is cut off before it meets the plus
    // sign, the count or "(search)".
    auto reserve = 8;
    g.setColour (juce::Colour (secondary));
    if (r.kind == ViewModel::collectionsHeader)
    {
        g.setFont (MachineAssets::europaBoldFont (18.0f));
        g.drawText ("+", width - 44, 0, 44, height, juce::Justification::centred, false);
        reserve = 44;
    }
    else if (r.kind == ViewModel::collection || r.kind == ViewModel::matchGroup)
    {
        const auto savedSearch = r.kind == ViewModel::collection && r.isSavedSearch;
        reserve = savedSearch ? 68 : 46;
        g.setFont (MachineAssets::europaFont (12.0f));
        g.drawText (savedSearch ? juce::String ("(search)") : "(" + juce::String (r.count) + ")", width - reserve, 0, reserve - 8, height,
                    juce::Justification::centredRight, false);
    }
    const auto header = r.kind == ViewModel::collectionsHeader;
    g.setFont (MachineAssets::europaBoldFont (header ? 12.0f : 14.0f));
    g.setColour (juce::Colour (header ? secondary : text));
    g.drawText (r.label, x, 0, std::max (width - reserve - x, 0), height, juce::Justification::centredLeft, true);
}

void LibraryBrowserComponent::drawStar (juce::Graphics& g, float cx, float cy, float radius, bool filled, juce::Colour colour)
{
    juce::Path star;
    for (int i = 0; i < 10; ++i)
    {
        // Ten points, 36 degrees apart, alternate between the outer and the inner radius. Since y
        // grows downwards, starting at -90 degrees puts the first tip on top. With radius 8 the
        // inner points lie 3.36 from the centre.
        const auto angle = static_cast<float> (i) * juce::MathConstants<float>::pi / 5.0f - juce::MathConstants<float>::halfPi;
        const auto r = i % 2 == 0 ? radius : 0.42f * radius;
        const auto px = cx + r * std::cos (angle);
        const auto py = cy + r * std::sin (angle);
        if (i == 0)
            star.startNewSubPath (px, py);
        else
            star.lineTo (px, py);
    }
    star.closeSubPath();
    g.setColour (colour);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.2f));
}

void LibraryBrowserComponent::drawThumbnail (juce::Graphics& g, int64_t sampleId, juce::Rectangle<int> area)
{
    if (auto* image = thumbnails.images.find (sampleId))
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setOpacity (0.16f);
        g.drawImage (*image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
        // Opacity and resampling quality are set back because the rest of the row is painted with
        // the same Graphics.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    }
    else
    {
        g.setColour (withAlphaByte (secondary, 0x38));
        g.fillRect (static_cast<float> (area.getX()), static_cast<float> (area.getCentreY()) - 0.5f, static_cast<float> (area.getWidth()), 1.0f);
        // An ID marked missing is not queued again, or each repaint would repeat a lookup that has
        // already failed. A flat centre line stands in for the waveform meanwhile.
        if (! thumbnails.missing.contains (sampleId))
        {
            pendingThumbnails.insert (sampleId);
            scheduleThumbPoll();
        }
    }
    g.setColour (withAlphaByte (panelFill, 0x47));
    g.fillRect (area);
}

void LibraryBrowserComponent::scheduleThumbPoll()
{
    // A running timer is left alone. Starting it again for each painted row would restart the
    // countdown and put off the tick.
    if (! thumbPollTimer.isTimerRunning())
        thumbPollTimer.startTimer (33);
}

void LibraryBrowserComponent::thumbPollTick()
{
    auto* store = processor.getLibraryStore();
    if (store == nullptr || pendingThumbnails.empty())
    {
        thumbPollTimer.stopTimer();
        return;
    }
    auto* service = processor.getLibraryImportService();
    auto repaintDue = false;
    // Six IDs per tick limit the time spent on loading and decoding in one go; 20 waiting IDs need
    // four ticks.
    for (int taken = 0; taken < 6 && ! pendingThumbnails.empty(); ++taken)
    {
        const auto id = *pendingThumbnails.begin();
        // Removed before the lookup, so whatever the outcome the ID leaves the queue and the loop
        // moves on.
        pendingThumbnails.erase (pendingThumbnails.begin());
        const auto blob = store->getWaveform (id);
        if (blob.has_value() && ! blob->empty())
        {
            if (const auto peaks = sampleAnalysis::decodeWaveformPeaks (*blob))
            {
                thumbnails.missing.erase (id);
                thumbnails.images.put (id, makeThumbnailImage (peaks->minMax));
                repaintDue = true;
                continue;
            }
            // From here on the row is painted without a request, until onSamplesAnalysed or
            // onImportFinished takes the mark away.
            thumbnails.markMissing (id);
            // insert reports true only for a new ID, so a waveform that stays unreadable is not
            // cleared over and over.
            if (regenerationRequested.insert (id).second && service != nullptr)
            {
                // An unreadable waveform is cleared so that the analysis makes it anew.
                service->enqueueWrite ([id] (library::LibraryStore& s)
                                       { s.setWaveform (id, {}); },
                                       [service, store]
                                       {
                                           // The store may have closed between this tick and the
                                           // call, so it is asked again.
                                           if (store->isOpen())
                                               service->requestWaveformBackfill();
                                       });
            }
            continue;
        }
        // Here nothing is stored yet, or the stored data is empty, so there is nothing to clear
        // and the waveform is requested directly.
        thumbnails.markMissing (id);
        if (service != nullptr && store->isOpen() && id >= 0)
            service->requestWaveform (id);
    }
    // One repaint serves all images made in this tick.
    if (repaintDue)
        list->repaint();
    if (pendingThumbnails.empty())
        thumbPollTimer.stopTimer();
}

juce::Image LibraryBrowserComponent::makeThumbnailImage (const std::vector<float>& minMax)
{
    juce::Image image (juce::Image::ARGB, 256, 40, true);
    // The values come as pairs, so the count is half the size and an odd value at the end is
    // ignored. With no pairs the image stays fully transparent.
    const auto count = static_cast<int> (minMax.size() / 2);
    if (count == 0)
        return image;
    auto largest = 0.0f;
    for (const auto v : minMax)
        largest = std::max (largest, std::abs (v));
    // Scales the loudest value to full height, but treats peaks under 0.03 as 0.03 so that near
    // silence is not blown up. A peak of 0.5 fills the image; one of 0.01 reaches a third of it.
    const auto s = 1.0f / std::max (0.03f, largest);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFF9A9A9A));
    for (int x = 0; x < 256; ++x)
    {
        // Spreads the pairs over 256 columns by picking and not averaging: with 100 pairs, column
        // 128 shows pair 50. Fewer than 256 pairs are repeated, more are skipped over.
        const auto index = static_cast<size_t> (juce::jlimit (0, count - 1, x * count / 256));
        // The middle lies at y = 20 with a swing of 19, so 1 lands at y = 1 and -1 at y = 39, both
        // inside the 40 rows.
        const auto y1 = 20.0f - juce::jlimit (-1.0f, 1.0f, s * minMax[index * 2]) * 19.0f;
        const auto y2 = 20.0f - juce::jlimit (-1.0f, 1.0f, s * minMax[index * 2 + 1]) * 19.0f;
        // At least one pixel high, so that silence still draws a line.
        g.fillRect (static_cast<float> (x), std::min (y1, y2), 1.0f, std::max (std::abs (y2 - y1), 1.0f));
    }
    return image;
}

// New analysis makes both the cached image and the missing mark stale. With both gone, the next
// paint of the row queues the ID again.
void LibraryBrowserComponent::onSamplesAnalysed (const std::vector<int64_t>& ids)
{
    for (const auto id : ids)
    {
        thumbnails.images.erase (id);
        thumbnails.missing.erase (id);
    }
    list->repaint();
}

//==============================================================================
void LibraryBrowserComponent::selectedRowsChanged (int lastRow)
{
    // Set ahead of the early returns, because listBoxItemClicked relies on it even when the sync
    // is suppressed. The selected ID is likewise kept current in that case, with -1 for a row that
    // is not a sample.
    selectionJustChanged = true;
    const auto valid = lastRow >= 0 && lastRow < getNumRows();
    selectedSampleId = valid && isSampleRow (viewModel.rowAt (lastRow)) ? viewModel.rowAt (lastRow).record.id : -1;
    if (suppressSelectionSync)
        return;
    // Several selected rows leave no single sample to hear, so a running preview is stopped.
    if (list->getNumSelectedRows() > 1)
    {
        if (previewedSampleId != -1)
            stopPreview();
        return;
    }
    int64_t kept = -1;
    if (valid)
    {
        if (static_cast<bool> (processor.getSettingsStore().get (ids::autoPreviewOnSelect)))
        {
            startPreviewForRow (lastRow);
            return;
        }
        // Without auto preview, a sample already playing goes on if its own row is the one now
        // selected. Any other choice stops it, including an empty selection, which leaves kept at
        // -1.
        kept = viewModel.rowAt (lastRow).kind == ViewModel::sample ? viewModel.rowAt (lastRow).record.id : -1;
    }
    if (previewedSampleId != -1 && previewedSampleId != kept)
        stopPreview();
}

void LibraryBrowserComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Read and cleared before the early return, so that a flag left by this click cannot affect
    // the next one.
    const auto changed = std::exchange (selectionJustChanged, false);
    if (longPressFired || dragHappened || suppressSelectionSync || row < 0 || row >= getNumRows())
        return;
    const auto& r = viewModel.rowAt (row);
    // Lets a click on the row already selected play it again; when the click changed the
    // selection, selectedRowsChanged has dealt with it. Shift, Ctrl and popup clicks are left out,
    // as they are for extending the selection or opening a menu.
    if (! changed && static_cast<bool> (processor.getSettingsStore().get (ids::autoPreviewOnSelect)) && isSampleRow (r)
        && list->getNumSelectedRows() == 1 && list->isRowSelected (row) && ! e.mods.isShiftDown() && ! e.mods.isCtrlDown()
        && ! e.mods.isPopupMenu())
        startPreviewForRow (row);
}

juce::var LibraryBrowserComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    std::vector<juce::int64> sampleIds;
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto index = rows[i];
        // Headers and messages caught in a multiple selection are dropped, so the drag carries
        // sample IDs alone.
        if (index >= 0 && index < getNumRows() && isSampleRow (viewModel.rowAt (index)))
            sampleIds.push_back (viewModel.rowAt (index).record.id);
    }
    // An empty var tells the list not to start a drag.
    if (sampleIds.empty())
        return {};
    return dragdrop::makeLibrarySamples (sampleIds);
}
} // namespace tulo
