/*
 * Builds the library panel out of its parts, lays them out, paints the frame and passes most
 * operations on to the part that does the work. Changes run one way: the view-model reloads,
 * rebuilds its rows and notifies, and the sample list's callback then brings the frame to
 * onViewModelChanged, which refreshes the strip and status before a new layout. Import results
 * arrive through callbacks set on the import service and start the same round. The close box and
 * the column header are not child components, so the frame paints them and does their hit tests
 * itself.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/MachineLookAndFeel.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryAudition.h"
#include "ui/library/LibraryBrowseControls.h"
#include "ui/library/LibraryColumnHeader.h"
#include "ui/library/LibraryContextMenus.h"
#include "ui/library/LibraryImportStatus.h"
#include "ui/library/LibraryListPointer.h"
#include "ui/library/LibraryPadContentHashes.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryPanelRows.h"
#include "ui/library/LibraryPreview.h"
#include "ui/library/LibraryPrompts.h"
#include "ui/library/LibraryResizeHandle.h"
#include "ui/library/LibraryRowThumbnails.h"
#include "ui/library/LibrarySampleList.h"
#include "ui/library/LibraryStarOverlay.h"

namespace tulo
{
LibraryBrowserComponent::LibraryBrowserComponent (PluginProcessor& owner)
    : processor (owner),
      lookAndFeel (std::make_shared<MachineLookAndFeel>()),
      viewModel (owner.getLibraryStore()),
      services (owner.getLibraryStore(), owner.getLibraryImportService())
{
    setLookAndFeel (lookAndFeel.get());

    // The order of these calls matters, as later parts are handed references to earlier ones:
    // controls and menus dereference prompts, and sampleList dereferences preview, audition,
    // thumbnails and pointer.
    importStatus = std::make_unique<LibraryImportStatus> (services, viewModel, *this);
    addAndMakeVisible (helpButton);
    prompts = std::make_unique<LibraryPrompts> (viewModel, lookAndFeel, list);
    audition = std::make_unique<LibraryAudition> (&processor.getAudioEngine(), processor.getPadManager(), list, *this);
    preview = std::make_unique<LibraryPreview> (&processor.getAudioEngine(), services, viewModel, list, *this);
    controls = std::make_unique<LibraryBrowseControls> (viewModel, *prompts, *this);
    addAndMakeVisible (list);

    // The view-model gets its writer only when the library is ready; otherwise the member keeps
    // its initial value.
    if (services.isLibraryReady())
        viewModel.writer = services.getImportService();

    padHashes = std::make_unique<LibraryPadContentHashes> (services.getStore(), processor.getPadManager());
    thumbnails = std::make_unique<LibraryRowThumbnails> (services, list);
    menus = std::make_unique<LibraryContextMenus> (LibraryContextMenus::Parts { viewModel, services, *prompts, *audition, list, lookAndFeel });
    pointer = std::make_unique<LibraryListPointer> (list, viewModel, *menus, *prompts);
    sampleList = std::make_unique<LibrarySampleList> (LibrarySampleList::Parts { viewModel, list, services, *preview, *audition, *thumbnails, *pointer, processor.getSettingsStore() },
                                                      [this]
                                                      { onViewModelChanged(); });
    starOverlay = std::make_unique<LibraryStarOverlay> (list, viewModel, *pointer, *sampleList, *prompts);
    // Added hidden; resized() shows it once there are rows to lie over.
    addChildComponent (*starOverlay);
    columnHeader = std::make_unique<LibraryColumnHeader> (viewModel);
    resizeHandle = std::make_unique<LibraryResizeHandle> ([this] (int x)
                                                          {
        // Looked up at each drag, because setHookups runs after construction and may leave the
        // function empty.
        if (hookups.onWidthDragged)
            hookups.onWidthDragged (x); });
    resizeHandle->setComponentID ("library.resize");
    addAndMakeVisible (*resizeHandle);
    setWantsKeyboardFocus (true);

    if (auto* service = services.getImportService())
    {
        // The service is the processor's, not the panel's, so a callback may find the panel gone;
        // the SafePointer turns that into a no-op.
        juce::Component::SafePointer<LibraryBrowserComponent> self (this);
        service->setOnFinished ([self] (const library::LibraryImportService::Summary& summary)
                                {
                                    if (self != nullptr)
                                        self->onImportFinished (summary); });
        service->setOnWaveformsReady ([self] (const std::vector<int64_t>& ids)
                                      {
                                          if (self != nullptr)
                                              self->onSamplesAnalysed (ids); });
    }

    // The order counts: rows are built from the reloaded data, and listeners hear of it last, when
    // the rows are in place. panelShown and onImportFinished keep the same order.
    viewModel.reloadAll();
    viewModel.rebuildRows();
    viewModel.notifyListeners();
    importStatus->refreshStatusLabel();
    // Comes after every part is built, since the callback given to sampleList leads to resized()
    // and repaint(), which dereference several of them.
    sampleList->followViewModel();
}

LibraryBrowserComponent::~LibraryBrowserComponent()
{
    // Takes back the callbacks set in the constructor, so the service holds none that belong to
    // this panel.
    if (auto* service = services.getImportService())
    {
        service->setOnFinished ({});
        service->setOnWaveformsReady ({});
    }
    // The parts go in reverse order: the list's model, the pointer's watcher and the timers
    // stop, then the preview and the audition, then the dialogs.
    setLookAndFeel (nullptr);
}

void LibraryBrowserComponent::setHookups (Hookups toUse)
{
    hookups = std::move (toUse);
}

//==============================================================================
void LibraryBrowserComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // The handle takes the right 14 px, or the whole width when the panel is narrower. The clamps
    // here and below keep sizes from going negative at small bounds.
    resizeHandle->setBounds (std::max (width - handleWidth, 0), 0, std::min (width, handleWidth), height);
    const auto inner = std::max (width - handleWidth, 0);
    const auto header = std::min (height, headerHeight);
    // At a width of 400, inner is 386 and the close box spans x 342 to 386. The help cell then
    // spans 298 to 342, with its 32 px button at 304.
    closeArea = { inner - std::min (inner, 44), 0, std::min (inner, 44), header };
    {
        // The help button sits centred in the 44 px cell left of the close box.
        const auto cellRight = closeArea.getX();
        const auto cell = juce::Rectangle<int> (cellRight - std::min (cellRight, 44), 0, std::min (cellRight, 44), header);
        helpButton.setBounds (cell.withSizeKeepingCentre (std::min (cell.getWidth(), 32), std::min (cell.getHeight(), 32)));
    }

    // Rows are handed out from the top down, so the order of the layout calls below is the order
    // on screen, and the list gets what remains.
    LibraryPanelRows rows (juce::Rectangle<int> (0, header, inner, std::max (height - header, 0)).reduced (LibraryPanelRows::gap));
    const auto running = services.isImportRunning();
    auto toolbar = rows.takeRow();
    // Placed first, so that importStatus lays out its own controls in what is left of the toolbar.
    LibraryPanelRows::fromRight (toolbar, 34, preview->getPreviewButton());
    importStatus->layoutToolbar (toolbar, running);
    rows.takeGap();
    controls->layoutSearchAndFilters (rows);
    audition->layoutBannerRow (rows);
    controls->layoutMatchStrip (rows);

    auto& area = rows.getRest();
    const auto empty = viewModel.rows.empty();
    importStatus->layoutStatusLine (area, empty, running);
    // With no rows, the status line has the area to itself. The list is hidden, which also makes
    // helpTargetAt return nothing for its old bounds, and the header is cleared so that no column
    // stays behind from the last layout.
    if (empty)
    {
        list.setVisible (false);
        starOverlay->setVisible (false);
        columnHeader->clear();
        return;
    }
    const auto headerArea = area.removeFromTop (std::min (area.getHeight(), LibraryPanelRows::rowPixels));
    list.setBounds (area);
    list.setVisible (true);
    // The view width leaves out a visible scroll bar, so the header's columns line up with the
    // rows. Before the viewport has a width, the list's own stands in.
    auto rowWidth = list.getViewport() != nullptr ? list.getViewport()->getViewWidth() : 0;
    if (rowWidth <= 0)
        rowWidth = list.getWidth();
    columnHeader->layoutColumnHeader (headerArea.withWidth (rowWidth));

    const auto listBounds = list.getBounds();
    // Covers the right 44 px of the list and must stay in front of it to get the mouse there;
    // false keeps it from taking the keyboard focus.
    starOverlay->setBounds (listBounds.withTrimmedLeft (std::max (listBounds.getWidth() - 44, 0)));
    starOverlay->setVisible (true);
    starOverlay->toFront (false);
}

void LibraryBrowserComponent::paint (juce::Graphics& g)
{
    using namespace libraryPalette;
    g.fillAll (juce::Colour (panelFill));
    const auto header = std::min (getHeight(), headerHeight);
    g.setColour (juce::Colour (headerFill));
    g.fillRect (0, 0, getWidth(), header);

    // "Library": the first letter bold, an accent bar under the whole word.
    const auto centre = header / 2;
    const auto bold = MachineAssets::europaBoldFont (22.0f);
    const auto regular = MachineAssets::europaFont (22.0f);
    const juce::String title ("Library");
    const auto first = title.substring (0, 1);
    const auto rest = title.substring (1);
    // Rounded up so that neither part of the title is cut off, and used again as the offset of the
    // second part and in the length of the bar.
    const auto firstWidth = juce::roundToInt (std::ceil (bold.getStringWidthFloat (first)));
    const auto restWidth = juce::roundToInt (std::ceil (regular.getStringWidthFloat (rest)));
    g.setColour (juce::Colour (text));
    g.setFont (bold);
    g.drawText (first, 8, centre - 13, firstWidth, 26, juce::Justification::centredLeft, false);
    g.setFont (regular);
    g.drawText (rest, 8 + firstWidth, centre - 13, restWidth, 26, juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (accent));
    // With the 44 px header, centre is 22: the text box spans y 9 to 35 and the bar y 34 to 36,
    // overlapping the box by one pixel.
    g.fillRect (8, centre + 13 - 1, firstWidth + restWidth, 2);

    // The cross sits in a 24 px square centred in the close box: an inset of 6.72 on both sides
    // and a stroke span of 10.56 add up to 24.
    const auto x = static_cast<float> (closeArea.getX() + (closeArea.getWidth() - 24) / 2) + 6.72f;
    const auto y = static_cast<float> (closeArea.getY() + (closeArea.getHeight() - 24) / 2) + 6.72f;
    g.setColour (juce::Colour (closeHovered ? 0xFFFFFFFF : text));
    g.drawLine (x, y, x + 10.56f, y + 10.56f, 2.4f);
    g.drawLine (x, y + 10.56f, x + 10.56f, y, 2.4f);

    columnHeader->paintColumnHeader (g);
}

void LibraryBrowserComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, or the list would cover the highlight.
    importStatus->paintDropHighlight (g, getLocalBounds());
}

void LibraryBrowserComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto over = closeArea.contains (e.getPosition());
    // Repaints only when the pointer crosses the edge of the box, not on each move inside it.
    if (over != closeHovered)
    {
        closeHovered = over;
        repaint (closeArea.expanded (2));
    }
    if (columnHeader->setHoveredColumn (columnHeader->hitTestColumnHeader (e.getPosition())))
        repaint (columnHeader->getArea());
}

void LibraryBrowserComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint (closeArea.expanded (2));
    }
    // -1 stands for no column, the same value a missed hit test gives helpTargetAt to reject.
    if (columnHeader->setHoveredColumn (-1))
        repaint (columnHeader->getArea());
}

void LibraryBrowserComponent::mouseDown (const juce::MouseEvent& e)
{
    // The close box is tested first, and the method returns right after the callback, so no member
    // is used once the owner has acted on the request.
    if (closeArea.contains (e.getPosition()))
    {
        if (hookups.onCloseRequested)
            hookups.onCloseRequested();
        return;
    }
    if (columnHeader->press (e.getPosition()))
        repaint (columnHeader->getArea());
}

bool LibraryBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    // Only plain Space counts. Mouse buttons are part of the modifier flags, so they are masked
    // out and a held button does not block the key.
    if (key.getKeyCode() == juce::KeyPress::spaceKey && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
    {
        // A held key repeats keyPressed; the flag lets only the first press toggle the preview.
        // Repeats still return true, so they are not passed on to other components.
        if (! spaceHeld)
        {
            spaceHeld = true;
            preview->togglePreview();
        }
        return true;
    }
    return false;
}

bool LibraryBrowserComponent::keyStateChanged (bool)
{
    // Any key change may be the Space key's release, whatever other key went down with it.
    if (spaceHeld && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        spaceHeld = false;
    // Not consumed, so other components still see the key change.
    return false;
}

void LibraryBrowserComponent::focusLost (FocusChangeType)
{
    // The release may go to another component once focus has moved. Left set, the flag would
    // swallow the next Space press.
    spaceHeld = false;
}

help::HelpTarget LibraryBrowserComponent::helpTargetAt (juce::Point<int> position)
{
    using ViewModel = library::LibraryBrowserViewModel;
    // Tested from the most specific area to the widest: close box, column header, then the list.
    // An empty target means there is no help for the spot.
    if (closeArea.contains (position))
        return { "view.close", closeArea.withSizeKeepingCentre (24, 24) };
    if (const auto column = columnHeader->hitTestColumnHeader (position); column >= 0)
        return columnHeader->helpTargetOf (column);
    if (! list.isVisible() || ! list.getBounds().contains (position))
        return {};
    constexpr auto rowHeight = LibrarySampleList::rowHeight;
    auto* viewport = list.getViewport();
    const auto local = position - list.getPosition();
    const auto scroll = viewport != nullptr ? viewport->getViewPositionY() : 0;
    // Turns a panel position into a row. If rows were 30 px high, local.y 20 with the view
    // scrolled by 45 would give 65 / 30 = row 2, whose area starts 60 - 45 = 15 px below the
    // list's top.
    const auto row = (local.y + scroll) / rowHeight;
    // The space below the last row belongs to no row.
    if (row < 0 || row >= static_cast<int> (viewModel.rows.size()))
        return {};
    const auto& r = viewModel.rowAt (row);
    const auto rowWidth = viewport != nullptr && viewport->getViewWidth() > 0 ? viewport->getViewWidth() : list.getWidth();
    const auto rowArea = juce::Rectangle<int> (list.getX(), list.getY() + row * rowHeight - scroll, rowWidth, rowHeight);
    // A row scrolled halfway out is cut to the list's bounds, so the highlighted area never
    // reaches over the header or past the list.
    const auto clipped = rowArea.getIntersection (list.getBounds());
    auto part = [&] (int from, int w)
    { return juce::Rectangle<int> (rowArea.getX() + from, rowArea.getY(), w, rowHeight).getIntersection (clipped); };
    if (r.isMessage)
        return {};
    if (r.kind == ViewModel::sample)
    {
        // In a row 300 px wide, the star takes x 256 to 300 and the key x 186 to 218. Every other
        // position, the gap from 218 to 256 included, gives the whole row.
        const auto star = std::min (rowWidth, 44);
        if (local.x >= rowWidth - star)
            return { "library.star", part (rowWidth - star, star) };
        if (local.x >= rowWidth - 114 && local.x < rowWidth - 82)
            return { "library.row.key", part (rowWidth - 114, 32) };
        return { "library.row", clipped };
    }
    // Must come before the switch, which would answer for the whole header row.
    if (r.kind == ViewModel::collectionsHeader && local.x >= rowWidth - 44)
        return { "library.collections.add", part (rowWidth - 44, 44) };
    switch (r.kind)
    {
        case ViewModel::favorites:
            return { "library.favorites", clipped };
        case ViewModel::allSamples:
            return { "library.all-samples", clipped };
        case ViewModel::collectionsHeader:
            return { "library.collections", clipped };
        case ViewModel::collection:
            return { r.isSavedSearch ? "library.saved-search" : "library.collection", clipped };
        case ViewModel::folder:
            return { "library.folder", clipped };
        case ViewModel::matchGroup:
            return { "library.match-group", clipped };
        case ViewModel::smartGroup:
            return { "library.smart-collection", clipped };
        // Samples have already returned above; this case only completes the list of kinds, and the
        // return below covers it.
        case ViewModel::sample:
            break;
    }
    return { "library.row", clipped };
}

void LibraryBrowserComponent::onViewModelChanged()
{
    // The strip and the status line take in the new state before resized() gives them their room.
    // That layout also switches between the empty panel and the list when the row count goes to or
    // from zero.
    controls->refreshMatchStrip();
    importStatus->refreshStatusLabel();
    resized();
    repaint();
}

void LibraryBrowserComponent::panelShown()
{
    importStatus->panelShown();
    // Reads the library again on each showing, so changes made while the panel was hidden appear.
    viewModel.reloadAll();
    viewModel.rebuildRows();
    viewModel.notifyListeners();
    refreshStatusLabel();
    // Focus makes Space reach keyPressed. It is asked for only while on screen, since JUCE does
    // not give focus to a component that is not showing.
    if (isShowing())
        grabKeyboardFocus();
}

void LibraryBrowserComponent::panelHidden()
{
    // Hiding the panel also ends its sounds, since its preview button and audition banner go out
    // of sight with it.
    importStatus->panelHidden();
    stopPreview();
    stopAudition();
}

void LibraryBrowserComponent::onImportFinished (const library::LibraryImportService::Summary& summary)
{
    // The summary is noted before the status label is refreshed below, so the label can take it
    // into account.
    importStatus->noteImportFinished (summary);
    thumbnails->forgetMissing();
    viewModel.reloadAll();
    viewModel.rebuildRows();
    viewModel.notifyListeners();
    importStatus->refreshStatusLabel();
    // Comes last: the import may have produced hashes that pads assigned earlier are still waiting
    // for.
    padHashes->reconcilePadContentHashes();
}

//==============================================================================
// Operations whose work lives in a part.

void LibraryBrowserComponent::stopPreview() { preview->stopPreview(); }
// These forwarders dereference their part unchecked, which holds because the constructor builds
// every part and none is reset while the panel lives.
void LibraryBrowserComponent::stopAudition() { audition->stopAudition(); }
void LibraryBrowserComponent::onPadSampleAssigned (int pad, int64_t sampleId, juce::String padSampleId) { padHashes->onPadSampleAssigned (pad, sampleId, std::move (padSampleId)); }
void LibraryBrowserComponent::refreshStatusLabel() { importStatus->refreshStatusLabel(); }
bool LibraryBrowserComponent::isInterestedInFileDrag (const juce::StringArray& files) { return importStatus->isInterestedInFileDrag (files); }
void LibraryBrowserComponent::fileDragMove (const juce::StringArray& files, int, int) { importStatus->fileDragMove (files); }
void LibraryBrowserComponent::fileDragExit (const juce::StringArray&) { importStatus->fileDragExit(); }
void LibraryBrowserComponent::filesDropped (const juce::StringArray& files, int, int) { importStatus->filesDropped (files); }
void LibraryBrowserComponent::applyBpmFilter() { controls->applyBpmFilter(); }
// Static like the function it calls, so it works without a panel.
std::optional<double> LibraryBrowserComponent::parseNumberField (const juce::TextEditor* field) { return LibraryBrowseControls::parseNumberField (field); }
juce::String LibraryBrowserComponent::formatNumberField (double value) { return LibraryBrowseControls::formatNumberField (value); }
void LibraryBrowserComponent::previewPollTick() { preview->previewPollTick(); }
void LibraryBrowserComponent::toggleAuditionForRow (int64_t sampleId, const juce::String& path, const juce::String& name) { audition->toggleAuditionForRow (sampleId, path, name); }
bool LibraryBrowserComponent::isAuditioningSample (int64_t id) const { return audition->isAuditioningSample (id); }
bool LibraryBrowserComponent::selectedPadHasInstrument() const { return audition->selectedPadHasInstrument(); }
bool LibraryBrowserComponent::isLibraryReady() const { return services.isLibraryReady(); }
void LibraryBrowserComponent::reconcilePadContentHashes() { padHashes->reconcilePadContentHashes(); }
void LibraryBrowserComponent::requestRescan() { importStatus->requestRescan(); }
void LibraryBrowserComponent::addLibraryFolder (const juce::String& folder) { importStatus->addLibraryFolder (folder); }
std::vector<juce::String> LibraryBrowserComponent::directoriesAmong (const juce::StringArray& files) { return LibraryImportStatus::directoriesAmong (files); }
juce::String LibraryBrowserComponent::statusText() const { return importStatus->statusText(); }
bool LibraryBrowserComponent::showContextMenuForRow (int row, juce::Point<int> screenPosition) { return menus->showContextMenuForRow (row, screenPosition); }
int64_t LibraryBrowserComponent::parentCollectionIdForRow (int row) const { return menus->parentCollectionIdForRow (row); }
void LibraryBrowserComponent::thumbPollTick() { thumbnails->thumbPollTick(); }
// Reached from the service's waveforms callback with the ids of the analysed samples; only the
// thumbnails take part, with no reload of the rows here.
void LibraryBrowserComponent::onSamplesAnalysed (const std::vector<int64_t>& ids) { thumbnails->onSamplesAnalysed (ids); }
} // namespace tulo
