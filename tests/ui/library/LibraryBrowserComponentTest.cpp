/*
 * Checks the library panel by laying it out, painting it or single rows into images, and calling
 * its event handlers directly. Tests that need samples add their records to the store first, then
 * build the panel, then open the sample list where rows matter, since a row index has meaning just
 * for the rows the view model holds at that moment. Results are read back from three places:
 * component bounds, pixels of the painted images, and the fields of the view model. Tests of
 * typing also run the message loop, because the search rebuild comes from a timer. The last test
 * works on two small widgets without a panel.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "sampleproc/analysis/AudioFingerprint.h"
#include "ui/face/DragDescriptors.h"
#include "ui/library/LibraryColumnHeader.h"
#include "ui/library/LibraryResizeHandle.h"
#include "ui/library/LibraryRowThumbnails.h"
#include "ui/library/LibrarySampleList.h"
#include "ui/waveform/KeyColours.h"

namespace
{
using namespace tulo::test;

// Gives the pixel as 0xAARRGGBB, so an opaque colour can be compared exactly with a literal such
// as 0xFF262626. That suits flat fills; text edges are blended, so tests look at text through
// brightestIn instead.
juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// Scans the area and keeps the highest brightness on a scale of 0 to 255, cut down to a whole
// number. Light text on a dark ground is found this way without knowing where its strokes fall. An
// empty area gives 0, so a lower bound on the result also fails when the area has collapsed.
int brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, static_cast<int> (image.getPixelAt (x, y).getBrightness() * 255.0f));
    return best;
}

// Counts clearly blue pixels instead of matching one exact value, so blended text edges count too.
// The accent 0xFF2796DD has red 39 and blue 221 and passes both limits, while white or grey text
// fails because its red is as high as its blue.
int accentPixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += c.getBlue() > 150 && c.getRed() < 90 ? 1 : 0;
        }
    return count;
}

using LibraryBrowserLayout = LibraryPanelFixture;

TEST_F (LibraryBrowserLayout, TheFramePlacesItsPartsAndNeverGoesNegative)
{
    add ("kick.wav");
    auto& p = makePanel (300, 800);
    // The numbers hang together from the right edge: the 14 px handle starts at 300 - 14 = 286,
    // the 44 px close box ends there and so starts at 242, and the help button ends at 204 + 32 =
    // 236, 6 px before it.
    EXPECT_EQ (child ("library.resize")->getBounds(), juce::Rectangle<int> (286, 0, 14, 800));
    EXPECT_EQ (p.getCloseArea(), juce::Rectangle<int> (242, 0, 44, 44));
    auto* help = dynamic_cast<juce::Component*> (p.getChildComponent (0));
    ASSERT_NE (help, nullptr);
    // The flag makes the test fail when no help button exists at all; without it the loop would
    // simply check nothing.
    bool helpFound = false;
    for (auto* c : p.getChildren())
        if (dynamic_cast<tulo::help::HelpToggleButton*> (c) != nullptr)
        {
            EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (204, 6, 32, 32));
            helpFound = true;
        }
    EXPECT_TRUE (helpFound);
    EXPECT_EQ (child ("library.add-folder")->getY(), 52);
    // The preview button ends at 244 + 34 = 278, which leaves 8 px before the resize handle at
    // 286.
    EXPECT_EQ (child ("library.preview")->getBounds(), juce::Rectangle<int> (244, 52, 34, 34));
    EXPECT_FALSE (child ("library.status")->isVisible()) << "rows shown and no import running";
    EXPECT_TRUE (p.getList().isVisible());

    // Widths too small for the fixed parts: 101 and 60 cannot hold the row of header buttons, 14
    // equals the handle alone, and 0 is an empty panel. Subtracting fixed sizes from these would
    // give negative bounds unless the layout clamps them.
    for (const auto width : { 101, 60, 14, 0 })
    {
        p.setSize (width, 300);
        for (auto* c : p.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0 && c->getX() >= 0) << width << " " << c->getComponentID();
        EXPECT_GE (p.getCloseArea().getX(), 0);
    }
}

TEST_F (LibraryBrowserLayout, ASearchFindingNothingShowsOnlyTheStatusLine)
{
    add ("kick.wav");
    auto& p = makePanel();
    // Set on the view model directly, so the list is rebuilt by the time the next line looks at
    // it, with no wait for the search box's timer.
    p.getViewModel().setSearchText ("nothing-like-this");
    EXPECT_FALSE (p.getList().isVisible());
    EXPECT_FALSE (p.getColumnHeader().isColumnHeaderValid());
    EXPECT_TRUE (child ("library.status")->isVisible());
    EXPECT_EQ (status(), "No matches.");
    EXPECT_EQ (child ("library.status")->getHeight(), 48);
    // The header area is no sort target now.
    p.mouseDown (pointerEvent (p, { 40.0f, 150.0f }, { 40.0f, 150.0f }));
    // The press lands where column titles would be with rows shown. An explicit sort here would
    // mean that the header still reacted although it is marked as not valid.
    EXPECT_FALSE (p.getViewModel().sortExplicit);
}

TEST_F (LibraryBrowserLayout, TheHeaderPaintsItsColoursAndTheCloseBoxSortsNothing)
{
    add ("kick.wav");
    auto& p = makePanel();
    // Counts calls instead of setting a flag, so a press that closed twice would be noticed.
    int closed = 0;
    p.setHookups ({ .onCloseRequested = [&closed]
                    { ++closed; },
                    .onWidthDragged = {} });
    const auto image = snapshotOf (p);
    EXPECT_EQ (argbAt (image, 150, 5), 0xFF262626u);
    EXPECT_EQ (argbAt (image, 150, 790), 0xFF1E1E1Eu);
    // The two samples at x 12 bracket the bar's lower edge: y 34 lies in the accent colour and y
    // 37 is header background again.
    EXPECT_EQ (argbAt (image, 12, 34), 0xFF2796DDu) << "the accent bar under the title";
    EXPECT_EQ (argbAt (image, 12, 37), 0xFF262626u);
    EXPECT_GT (brightestIn (image, { 8, 8, 70, 24 }), 0xB0) << "the title";

    // A press in the close box closes and nothing else, even over the header's row.
    const auto centre = p.getCloseArea().getCentre().toFloat();
    // Position and press point are the same, so the event reads as a plain click without movement.
    p.mouseDown (pointerEvent (p, centre, centre));
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (p.getViewModel().sortExplicit);
}

// One column title steps through three states: ascending, descending, and back to the default
// order. Each press builds on the state the last one left, so the steps must run in this order on
// one panel.
TEST_F (LibraryBrowserLayout, ThreeClicksOnBpmSortUpDownThenBackWithoutAnArrow)
{
    add ("kick.wav", [] (Update& u)
         { u.bpm = 90.0; });
    add ("snare.wav", [] (Update& u)
         { u.bpm = 120.0; });
    auto& p = makePanel();
    openAllSamples();
    const auto cell = p.getColumnHeader().getColumnCell (1);
    const auto at = cell.getCentre().toFloat();
    // The state expected after one press. The third step has both flags false: leaving the
    // explicit sort must also clear the descending flag, or the next first click would not start
    // ascending.
    struct Step
    {
        bool explicitSort;
        bool descending;
    };
    for (const auto& step : { Step { true, false }, Step { true, true }, Step { false, false } })
    {
        p.mouseDown (pointerEvent (p, at, at));
        EXPECT_EQ (p.getViewModel().sortExplicit, step.explicitSort);
        EXPECT_EQ (p.getViewModel().sortDescending, step.descending);
        // The column has index 1 in the header but is sort field 2 in the view model, so the two
        // numbers must not be mixed. Field 0 goes with the default order.
        EXPECT_EQ (p.getViewModel().sortField, step.explicitSort ? 2 : 0);
        const auto image = snapshotOf (p);
        // Both sides are booleans, so this checks presence and absence in one line: accent pixels
        // must appear in the cell during the first two steps and be gone after the third.
        EXPECT_EQ (accentPixelsIn (image, cell) > 0, step.explicitSort) << "the title and its arrow in the accent";
    }
}

TEST_F (LibraryBrowserLayout, SampleRowsShowSelectionMissingFilesAndDragTheirIds)
{
    const auto kick = add ("kick.wav");
    const auto snare = add ("snare.wav");
    auto& p = makePanel();
    openAllSamples();
    const auto row = rowOf (kick);
    ASSERT_GE (row, 0);

    // Paints one row straight into an image of the row's size, 286 by 44, without the list box
    // around it. The ground is filled first because the checks compare brightness against that
    // dark colour.
    auto paintRow = [&p] (int index, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 286, 44, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF1E1E1E));
        p.getSampleList().paintListBoxItem (index, g, 286, 44, selected);
        return image;
    };
    const auto plain = paintRow (row, false);
    const auto selected = paintRow (row, true);
    EXPECT_EQ (argbAt (selected, 1, 10), 0xFF2796DDu) << "the selection bar";
    EXPECT_NE (argbAt (plain, 1, 10), 0xFF2796DDu);
    EXPECT_GT (brightestIn (plain, { 22, 10, 80, 24 }), 0xB0) << "a present file's name";
    EXPECT_LT (brightestIn (plain, { 8, 0, 14, 44 }), 0x70) << "the quiet dot";

    // Changes the loaded row alone and leaves the store as it is. The next paint reads this
    // record, so the row looks missing without a file being deleted or the list being rebuilt.
    p.getViewModel().rows[static_cast<size_t> (row)].record.present = 0;
    const auto missing = paintRow (row, false);
    // The strip from x 8 to 22 holds the marker and the one from x 22 the name. The marker must
    // get brighter than the quiet dot (above 0x78 against below 0x70) while the name drops from
    // above 0xB0 to below 0x80.
    EXPECT_GT (brightestIn (missing, { 8, 0, 14, 44 }), 0x78) << "\"(!)\" for the missing file";
    EXPECT_LT (brightestIn (missing, { 22, 10, 80, 24 }), 0x80) << "a dimmed name";

    // Only sample rows travel: a folder or header row alone starts no drag.
    juce::SparseSet<int> rows;
    // The range end is exclusive, so this selects every row, headers and folders included. The
    // description must still list just the two sample ids.
    rows.addRange ({ 0, static_cast<int> (p.getViewModel().rows.size()) });
    EXPECT_EQ (p.getSampleList().getDragSourceDescription (rows).toString(), dragdrop::makeLibrarySamples ({ kick, snare }));
    EXPECT_TRUE (p.getSampleList().getDragSourceDescription (rows).toString().startsWith ("librarySample:"));
    juce::SparseSet<int> headerOnly;
    // Covers row 0 alone, which is not a sample. A void description is what tells the list box to
    // start no drag.
    headerOnly.addRange ({ 0, 1 });
    EXPECT_TRUE (p.getSampleList().getDragSourceDescription (headerOnly).isVoid());
}

// Guards the lazy loading of rows: a record is read when its row is first painted, not when the
// list is built. The checks depend on order, because each snapshot reads the rows it paints and so
// changes what isRead answers afterwards.
TEST_F (LibraryBrowserLayout, AListOfManySamplesReadsTheRowsItShowsAndTheEndKeyBringsTheLast)
{
    // Zero padding makes text order equal number order: "take 009" sorts before "take 010". Hence
    // the last sample row is "take 299.wav", as checked at the end.
    for (int i = 0; i < 300; ++i)
        add ("take " + juce::String (i).paddedLeft ('0', 3) + ".wav", {}, 64);
    auto& p = makePanel();
    openAllSamples();
    auto& list = p.getList();
    const auto& rows = p.getViewModel().rows;
    // Found by peeking, which reads nothing.
    std::vector<size_t> sampleRows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows.peek (i).kind == ViewModel::sample && ! rows.peek (i).isMessage)
            sampleRows.push_back (i);
    ASSERT_EQ (sampleRows.size(), 300u);
    const auto first = sampleRows.front();
    const auto last = sampleRows.back();
    // Paints the whole panel and measures the name of one row. The row's position is taken within
    // the list and then moved into panel coordinates. The crop starts 22 px in, is 60 wide and
    // drops 10 px above and below, which avoids the marker and the row's borders. Calling it has
    // the side effect of reading the rows in view.
    auto nameShownAt = [&] (size_t row)
    {
        const auto image = p.createComponentSnapshot (p.getLocalBounds());
        const auto bounds = p.getLocalArea (&list, list.getRowPosition (static_cast<int> (row), true));
        return brightestIn (image, bounds.withTrimmedLeft (22).withWidth (60).reduced (0, 10));
    };

    // Must come before the first snapshot, which is what starts the reading of records.
    EXPECT_FALSE (rows.isRead (last)) << "a rebuild reads no records";
    EXPECT_GT (nameShownAt (first), 0xB0) << "the first sample's name";
    EXPECT_TRUE (rows.isRead (first));
    EXPECT_FALSE (rows.isRead (last)) << "rows far below are not read by the paint";

    list.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_EQ (list.getSelectedRow(), static_cast<int> (rows.size() - 1));
    EXPECT_GT (nameShownAt (last), 0xB0) << "the last sample's name, read as it came into view";
    EXPECT_EQ (rows.peek (last).record.name, "take 299.wav");
    // Sample 150 lies far from both ends, so it was in neither snapshot. Jumping to the end must
    // not read what lies between.
    EXPECT_FALSE (rows.isRead (sampleRows[150])) << "nor the rows scrolled past";
}

TEST_F (LibraryBrowserLayout, TheKeyCellShowsTheKeysColourAndDimsALowConfidence)
{
    const auto id = add ("pad.wav");
    auto& p = makePanel();
    openAllSamples();
    const auto row = static_cast<size_t> (rowOf (id));
    // A reference into the loaded row, so later changes reach the next paint directly. It holds as
    // long as the rows are not rebuilt, which nothing in this test does after this point.
    auto& record = p.getViewModel().rows[row].record;
    // Pitch class 1 with mode 1 is the key written "C#m", the same pair that the key filter sets
    // for that item.
    record.keyPc = 1;
    record.keyMode = 1;
    record.tonal = 1;
    const auto keyColour = KeyColours::colourForKey ("C#m");
    ASSERT_FALSE (keyColour.isTransparent());

    // The closest pixel of the key cell to the key's colour, as a distance.
    auto closest = [&]()
    {
        juce::Image image (juce::Image::ARGB, 286, 44, true);
        {
            // The inner block ends the drawing context before the pixels are read, so nothing is
            // still drawing into the image.
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xFF1E1E1E));
            p.getSampleList().paintListBoxItem (static_cast<int> (row), g, 286, 44, false);
        }
        // Starts above the largest distance possible, 3 * 255 = 765, so the first pixel always
        // replaces it. The distance is the sum of the differences in red, green and blue; 0 is an
        // exact match.
        int best = 1000;
        for (int y = 0; y < 44; ++y)
            for (int x = 286 - 114; x < 286 - 82; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = std::min (best, std::abs (c.getRed() - keyColour.getRed()) + std::abs (c.getGreen() - keyColour.getGreen())
                                           + std::abs (c.getBlue() - keyColour.getBlue()));
            }
        return best;
    };
    EXPECT_LT (closest(), 40) << "the key drawn in its colour";
    // The lambda holds the row by index and paints afresh on each call, so this change alone
    // decides the second result. The same limit of 40 is used on both sides.
    record.classConfidence = 0.2;
    EXPECT_GT (closest(), 40) << "dimmed at low confidence";
}

// Follows three samples through the thumbnail queue: one with valid peaks, one with stored bytes
// that are no valid peaks, and one for which no waveform is written. Painting queues a request,
// the poll answers it, and the answer decides whether later paints ask again.
TEST_F (LibraryBrowserLayout, ThumbnailsShowKnownPeaksAndAskForTheOthersOnce)
{
    const auto good = add ("good.wav");
    const auto bad = add ("bad.wav");
    const auto none = add ("none.wav");
    // A square wave that flips every 20 samples: i 0 to 19 gives 0.9, i 20 to 39 gives -0.9. Both
    // extremes recur every 40 samples, so the picture is tall along its whole width and the band
    // checked below cannot fall on a quiet part.
    juce::AudioBuffer<float> loud (1, 4410);
    for (int i = 0; i < loud.getNumSamples(); ++i)
        loud.setSample (0, i, (i / 20) % 2 == 0 ? 0.9f : -0.9f);
    ASSERT_EQ (write ([&] (auto& s)
                      { return s.setWaveform (good, tulo::sampleAnalysis::encodeWaveformPeaks (loud)); }),
               tulo::library::LibraryStore::WriteStatus::Ok);
    ASSERT_EQ (write ([&] (auto& s)
                      { return s.setWaveform (bad, { 1, 2, 3 }); }),
               tulo::library::LibraryStore::WriteStatus::Ok);
    auto& p = makePanel();
    openAllSamples();
    auto paintRow = [&p] (int64_t id, int index)
    {
        juce::ignoreUnused (id);
        juce::Image image (juce::Image::ARGB, 286, 44, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF1E1E1E));
        p.getSampleList().paintListBoxItem (index, g, 286, 44, false);
        return image;
    };
    for (const auto id : { good, bad, none })
        paintRow (id, rowOf (id));
    EXPECT_EQ (p.getThumbnails().pendingThumbnailCount(), 3u);
    // Called by hand in place of the timer, so the requests are handled before the next line and
    // the test needs no waiting.
    p.thumbPollTick();
    EXPECT_EQ (p.getThumbnails().pendingThumbnailCount(), 0u);
    ASSERT_NE (p.getThumbnails().getCache().images().find (good), nullptr);
    EXPECT_TRUE (p.getThumbnails().getCache().missing().contains (bad));
    EXPECT_TRUE (p.getThumbnails().getCache().missing().contains (none));
    // Both failures count as missing, but just the sample with unreadable stored peaks is asked to
    // be made again.
    EXPECT_EQ (p.getThumbnails().getRegenerationRequested(), (std::unordered_set<int64_t> { bad }));

    // The peaks show faintly behind the row: bright columns over the dark ground, none where
    // the placeholder line is all a row without a picture gets.
    const auto withPeaks = paintRow (good, rowOf (good));
    const auto withoutPeaks = paintRow (none, rowOf (none));
    // Lies at y 4 to 12, above the row's middle at 22, where a loud waveform reaches and a flat
    // line does not. At x 150 it is also clear of the name.
    const auto band = juce::Rectangle<int> (150, 4, 20, 8);
    EXPECT_GT (brightestIn (withPeaks, band), brightestIn (withoutPeaks, band) + 8);
    EXPECT_LT (brightestIn (withPeaks, band), 0x40) << "at opacity 0.16 under the row's veil";

    // Later paints ask nothing again.
    paintRow (bad, rowOf (bad));
    paintRow (none, rowOf (none));
    EXPECT_EQ (p.getThumbnails().pendingThumbnailCount(), 0u);
    // An analysis report takes the sample off the missing list, so the next paint queues it once
    // more. Without this step a sample first painted before its analysis would keep the
    // placeholder.
    p.onSamplesAnalysed ({ none });
    paintRow (none, rowOf (none));
    EXPECT_EQ (p.getThumbnails().pendingThumbnailCount(), 1u);
    p.thumbPollTick();
    EXPECT_EQ (p.getThumbnails().getRegenerationRequested().size(), 1u);
}

//==============================================================================
using LibraryBrowseControls = LibraryPanelFixture;

// Counts view changes, so a test can tell one rebuild from two. The view model keeps a reference
// to it, so each test removes it before the counter goes out of scope.
struct RebuildCounter : tulo::library::LibraryBrowserViewModel::Listener
{
    void libraryViewChanged() override { ++count; }
    int count = 0;
};

TEST_F (LibraryBrowseControls, ASearchRebuildsOnceAfterTheLastKeyAndNotForTheSameText)
{
    add ("kick.wav");
    add ("snare.wav");
    auto& p = makePanel();
    // The library's own start-up work reloads the panel once it reports; let it settle first.
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! service().isBatchActive(); },
                            10000));
    // A reload arriving after the counter is attached would be counted as a search rebuild and
    // spoil the exact counts below.
    pumpFor (500);
    RebuildCounter counter;
    p.getViewModel().addListener (&counter);
    auto& box = *dynamic_cast<juce::TextEditor*> (child ("library.search"));
    // Each key restarts the wait; the rebuild comes no sooner than 150 ms after the last.
    for (const auto* text : { "s", "sn", "sna" })
        box.setText (text, true);
    // Taken right after the last text change. The message loop has not run since the first one, so
    // no timer can have fired and the count must still be 0.
    const auto lastKey = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (counter.count, 0) << "still typing";
    ASSERT_TRUE (pumpUntil ([&]
                            { return counter.count > 0; },
                            5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastKey, 100.0) << "the timer's own jitter aside";
    // Longer than the 150 ms wait, so a second rebuild left over from an earlier key would have
    // shown up by now.
    pumpFor (250);
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (p.getViewModel().searchText, "sna");

    // Two changes that end at the text already applied. The timer still runs out, but the
    // comparison with the current search text then stops the rebuild.
    box.setText ("snar", true);
    box.setText ("sna", true);
    pumpFor (300);
    EXPECT_EQ (counter.count, 1) << "back to the text the list already shows";
    p.getViewModel().removeListener (&counter);
}

TEST_F (LibraryBrowseControls, NumberFieldsParseSwapAndMarkTheFilter)
{
    juce::TextEditor field;
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    // The whole text must be a number: "1.2.3" gives no value instead of 1.2. Spaces around it and
    // a trailing point are accepted, so "120." while still typing already means 120.
    for (const auto& c : { Case { "", std::nullopt }, Case { " 1.2.3", std::nullopt }, Case { ".", std::nullopt }, Case { "abc", std::nullopt },
                           Case { "120.", 120.0 }, Case { " 98.5 ", 98.5 } })
    {
        field.setText (c.text, false);
        EXPECT_EQ (tulo::LibraryBrowserComponent::parseNumberField (&field), c.value) << c.text;
    }
    EXPECT_EQ (tulo::LibraryBrowserComponent::formatNumberField (120.5), "120.5");
    EXPECT_EQ (tulo::LibraryBrowserComponent::formatNumberField (90.0), "90");

    add ("kick.wav");
    auto& p = makePanel();
    click (button ("library.filter"));
    EXPECT_TRUE (child ("library.filter.bpm")->isVisible());
    EXPECT_EQ (button ("library.filter").getLabel(), "Filter");
    RebuildCounter counter;
    p.getViewModel().addListener (&counter);
    // Both fields carry the same component id, so a lookup by id could not tell them apart. They
    // are collected in child order, the lower bound first.
    std::vector<juce::TextEditor*> fields;
    for (auto* c : p.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c); editor != nullptr && c->getComponentID() == "library.filter.bpm")
            fields.push_back (editor);
    ASSERT_EQ (fields.size(), 2u);
    auto& low = *fields[0];
    auto* high = fields[1];
    // Texts are set without a notification, which leaves applyBpmFilter as the single trigger and
    // makes the rebuild count exact. The bounds are the wrong way round on purpose: 140 and 90
    // become 90 to 140, in the model and in the fields.
    low.setText ("140", false);
    high->setText ("90", false);
    p.applyBpmFilter();
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (p.getViewModel().bpmMin, 90.0);
    EXPECT_EQ (p.getViewModel().bpmMax, 140.0);
    EXPECT_EQ (low.getText(), "90");
    EXPECT_EQ (high->getText(), "140");
    EXPECT_EQ (button ("library.filter").getLabel(), "Filter *");
    p.applyBpmFilter();
    EXPECT_EQ (counter.count, 1) << "unchanged bounds rebuild nothing";

    juce::ComboBox* box = nullptr;
    for (auto* c : p.getChildren())
        if (auto* found = dynamic_cast<juce::ComboBox*> (c))
            box = found;
    ASSERT_NE (box, nullptr);
    auto& keys = *box;
    // The item with id 1 clears the key filter. That leaves 24 others, as many as twelve pitch
    // classes in two modes.
    EXPECT_EQ (keys.getNumItems(), 25);
    for (int i = 0; i < keys.getNumItems(); ++i)
        if (keys.getItemText (i) == "C#m")
            keys.setSelectedId (keys.getItemId (i), juce::sendNotificationSync);
    EXPECT_EQ (p.getViewModel().keyPc, 1);
    EXPECT_EQ (p.getViewModel().keyMode, 1);
    keys.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (p.getViewModel().keyPc.has_value());
    EXPECT_FALSE (p.getViewModel().keyMode.has_value());

    // A search alone is no filter bound, but it offers to save itself.
    low.setText ("", false);
    high->setText ("", false);
    p.applyBpmFilter();
    EXPECT_EQ (button ("library.filter").getLabel(), "Filter");
    p.getViewModel().setSearchText ("kick");
    EXPECT_EQ (button ("library.filter").getLabel(), "Filter");
    EXPECT_TRUE (child ("library.save-search")->isVisible());
    EXPECT_EQ (button ("library.save-search").getLabel(), "Save as Saved Search...");
    p.getViewModel().removeListener (&counter);
}

TEST (LibraryBrowserWidgets, FlatButtonsActOnReleaseInsideAndDrawTheirIcons)
{
    tulo::LibraryFlatButton button ("Go");
    button.setSize (34, 30);
    int clicks = 0;
    button.setOnClick ([&clicks]
                       { ++clicks; });
    // The first point is where the pointer is now, the second where it was pressed. The button is
    // 34 px wide, so x 40 is outside although the press began inside, and the click must be
    // dropped.
    button.mouseUp (pointerEvent (button, { 40.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 0) << "released outside";
    button.mouseUp (pointerEvent (button, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);

    button.setIconStyle (1);
    auto image = snapshotOf (button);
    // The play triangle (9, 9), (9, 21), (25, 15).
    EXPECT_GT (image.getPixelAt (12, 15).getBrightness(), 0.7f);
    EXPECT_GT (image.getPixelAt (20, 15).getBrightness(), 0.6f);
    EXPECT_LT (image.getPixelAt (12, 7).getBrightness(), 0.35f);
    EXPECT_LT (image.getPixelAt (12, 23).getBrightness(), 0.35f);
    EXPECT_LT (image.getPixelAt (27, 15).getBrightness(), 0.35f);
    button.setIconStyle (2);
    image = snapshotOf (button);
    EXPECT_EQ (image.getPixelAt (15, 15).getARGB(), 0xFF2796DDu);

    // The handle's edge line and grip.
    tulo::LibraryResizeHandle handle ({});
    // One pixel wide, so the image holds just the column of the edge line. The 20 px grip is
    // centred in the height of 60: (60 - 20) / 2 = 20, so it covers y 20 to 40, and y 5 and 45
    // show the plain line.
    handle.setSize (1, 60);
    const auto strip = snapshotOf (handle);
    EXPECT_EQ (strip.getPixelAt (0, 5).getARGB(), 0xFF333333u);
    EXPECT_NE (strip.getPixelAt (0, 25).getARGB(), 0xFF333333u) << "the grip from y 20, 20 long";
    EXPECT_EQ (strip.getPixelAt (0, 45).getARGB(), 0xFF333333u);
}
} // namespace
