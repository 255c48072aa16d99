#include "ui/library/LibraryBrowserComponent.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 panelFill = 0xFF1E1E1E;
    constexpr juce::uint32 headerFill = 0xFF262626;
    constexpr juce::uint32 titleColour = 0xFFCCCCCC;
    constexpr juce::uint32 accent = 0xFF2796DD;
    constexpr juce::uint32 secondary = 0xFF888888;
    constexpr int gap = 8;
    constexpr int rowPixels = 34;
} // namespace

LibraryBrowserComponent::LibraryBrowserComponent (PluginProcessor& owner)
    : processor (owner), viewModel (owner.getLibraryStore())
{
    setLookAndFeel (lookAndFeel.get());

    addFolderButton = makeButton ("Add Folder...");
    addFolderButton->onClick = [this]
    { beginAddFolder(); };
    rescanButton = makeButton ("Rescan");
    rescanButton->onClick = [this]
    { requestRescan(); };
    cancelButton = makeButton ("Cancel");
    cancelButton->onClick = [this]
    {
        if (auto* service = processor.getLibraryImportService())
            service->cancel();
    };
    addAndMakeVisible (*addFolderButton);
    addAndMakeVisible (*rescanButton);
    addChildComponent (*cancelButton);

    statusLabel = std::make_unique<juce::Label>();
    statusLabel->setFont (MachineAssets::europaFont (13.0f));
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (secondary));
    statusLabel->setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (*statusLabel);
    addAndMakeVisible (helpButton);

    addFolderButton->setComponentID ("library.add-folder");
    rescanButton->setComponentID ("library.rescan");
    cancelButton->setComponentID ("library.cancel");
    statusLabel->setComponentID ("library.status");

    buildBrowseControls();
    viewModel.addListener (this);

    auto* service = processor.getLibraryImportService();
    auto* store = processor.getLibraryStore();
    if (service != nullptr && store != nullptr && store->isOpen())
        viewModel.writer = service;

    preview = &processor.getAudioEngine();
    audition = &processor.getAudioEngine();
    previewPollTimer.callback = [this]
    { previewPollTick(); };
    processor.getPadManager().addListener (this);

    auditionBanner = std::make_unique<juce::Label>();
    auditionBanner->setFont (MachineAssets::europaFont (13.0f));
    auditionBanner->setColour (juce::Label::textColourId, juce::Colour (accent));
    auditionBanner->setJustificationType (juce::Justification::centredLeft);
    auditionBanner->setComponentID ("library.audition-banner");
    addChildComponent (*auditionBanner);
    auditionStopButton = makeButton ("Stop");
    auditionStopButton->onClick = [this]
    { stopAudition(); };
    auditionStopButton->setComponentID ("library.audition-stop");
    addChildComponent (*auditionStopButton);
    thumbPollTimer.callback = [this]
    { thumbPollTick(); };

    setWantsKeyboardFocus (true);
    starOverlay = std::make_unique<StarOverlay> (*this);
    addChildComponent (*starOverlay);
    listMouseWatcher = std::make_unique<ListMouseWatcher> (*this);
    list->addMouseListener (listMouseWatcher.get(), true);
    longPressTimer.callback = [this]
    { onLongPress(); };
    saveSearchButton->onClick = [this]
    { promptSaveSmartCollection(); };
    resizeHandle = std::make_unique<ResizeHandle> (*this);
    resizeHandle->setComponentID ("library.resize");
    addAndMakeVisible (*resizeHandle);

    if (service != nullptr)
    {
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

    // JUCE's own chooser; the callback keeps the chooser alive and drops out once the panel is gone.
    launchFolderChooser = [this] (FolderChoice done)
    {
        folderChooser = std::make_shared<juce::FileChooser> ("Add Folder to Library", juce::File(), juce::String());
        std::weak_ptr<juce::FileChooser> held = folderChooser;
        folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                    [done = std::move (done), held] (const juce::FileChooser& chooser)
                                    {
                                        auto keep = held.lock();
                                        done (chooser.getResult());
                                    });
    };

    viewModel.reloadAll();
    viewModel.rebuildRows();
    viewModel.notifyListeners();
    statusLabel->setText (statusText(), juce::dontSendNotification);
    onViewModelChanged();
}

LibraryBrowserComponent::~LibraryBrowserComponent()
{
    stopTimer();
    thumbPollTimer.stopTimer();
    previewPollTimer.stopTimer();
    if (preview != nullptr)
        preview->stopPreview();
    processor.getPadManager().removeListener (this);
    if (audition != nullptr)
        audition->stopAudition();
    searchDebounce.stopTimer();
    longPressTimer.stopTimer();
    list->removeMouseListener (listMouseWatcher.get());
    viewModel.removeListener (this);
    if (auto* service = processor.getLibraryImportService())
    {
        service->setOnFinished ({});
        service->setOnWaveformsReady ({});
    }
    list->setModel (nullptr);
    setLookAndFeel (nullptr);
}

std::unique_ptr<LibraryBrowserComponent::FlatButton> LibraryBrowserComponent::makeButton (const juce::String& label)
{
    return std::make_unique<FlatButton> (*this, label);
}

bool LibraryBrowserComponent::importRunning() const
{
    const auto* service = processor.getLibraryImportService();
    return service != nullptr && service->isBatchActive();
}

//==============================================================================
void LibraryBrowserComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    resizeHandle->setBounds (std::max (width - handleWidth, 0), 0, std::min (width, handleWidth), height);
    const auto inner = std::max (width - handleWidth, 0);
    const auto header = std::min (height, headerHeight);
    closeArea = { inner - std::min (inner, 44), 0, std::min (inner, 44), header };
    {
        // The help button sits centred in the 44 px cell left of the close box.
        const auto cellRight = closeArea.getX();
        const auto cell = juce::Rectangle<int> (cellRight - std::min (cellRight, 44), 0, std::min (cellRight, 44), header);
        helpButton.setBounds (cell.withSizeKeepingCentre (std::min (cell.getWidth(), 32), std::min (cell.getHeight(), 32)));
    }

    auto area = juce::Rectangle<int> (0, header, inner, std::max (height - header, 0)).reduced (gap);
    if (area.getWidth() < 0 || area.getHeight() < 0)
        area = { area.getX(), area.getY(), std::max (area.getWidth(), 0), std::max (area.getHeight(), 0) };
    auto takeRow = [&area]
    { return area.removeFromTop (std::min (rowPixels, area.getHeight())); };
    auto takeGap = [&area]
    { area.removeFromTop (std::min (gap, area.getHeight())); };
    auto fromRight = [] (juce::Rectangle<int>& row, int w, juce::Component& c)
    {
        c.setBounds (row.removeFromRight (std::min (w, row.getWidth())));
        row.removeFromRight (std::min (gap, row.getWidth()));
    };

    const auto running = importRunning();
    auto toolbar = takeRow();
    fromRight (toolbar, 34, *previewButton);
    cancelButton->setVisible (running);
    if (running)
        fromRight (toolbar, 80, *cancelButton);
    fromRight (toolbar, 80, *rescanButton);
    addFolderButton->setBounds (toolbar);
    takeGap();

    auto search = takeRow();
    fromRight (search, 72, *filterButton);
    searchBox->setBounds (search);
    takeGap();

    const auto filters = viewModel.filtersVisible;
    for (auto* c : std::initializer_list<juce::Component*> { bpmLabel.get(), bpmMinField.get(), bpmMaxField.get(), keyLabel.get(), keyBox.get(),
                                                             lengthLabel.get(), lengthMinField.get(), lengthMaxField.get() })
        c->setVisible (filters);
    if (filters)
    {
        auto split = [&] (juce::Label& label, juce::TextEditor& low, juce::TextEditor& high)
        {
            auto row = takeRow();
            label.setBounds (row.removeFromLeft (std::min (42, row.getWidth())));
            row.removeFromLeft (std::min (gap, row.getWidth()));
            low.setBounds (row.removeFromLeft (std::max ((row.getWidth() - gap) / 2, 0)));
            row.removeFromLeft (std::min (gap, row.getWidth()));
            high.setBounds (row);
            takeGap();
        };
        split (*bpmLabel, *bpmMinField, *bpmMaxField);
        auto keyRow = takeRow();
        keyLabel->setBounds (keyRow.removeFromLeft (std::min (42, keyRow.getWidth())));
        keyRow.removeFromLeft (std::min (gap, keyRow.getWidth()));
        keyBox->setBounds (keyRow);
        takeGap();
        split (*lengthLabel, *lengthMinField, *lengthMaxField);
    }

    const auto auditioning = audition != nullptr && audition->isAuditioning();
    auditionBanner->setVisible (auditioning);
    auditionStopButton->setVisible (auditioning);
    if (auditioning)
    {
        auto row = takeRow();
        fromRight (row, 72, *auditionStopButton);
        auditionBanner->setBounds (row);
        takeGap();
    }

    const auto matching = viewModel.matchActive;
    for (auto* c : std::initializer_list<juce::Component*> { matchLabel.get(), matchClearButton.get(), matchKeyButton.get(), matchLoopsButton.get() })
        c->setVisible (matching);
    saveSearchButton->setVisible (matching || viewModel.hasActiveFilter());
    if (matching)
    {
        auto first = takeRow();
        fromRight (first, 64, *matchClearButton);
        fromRight (first, 76, *saveSearchButton);
        matchLabel->setBounds (first);
        takeGap();
        auto second = takeRow();
        matchKeyButton->setBounds (second.removeFromLeft (std::min (second.getWidth(), std::max ((second.getWidth() - gap) / 2, 0))));
        second.removeFromLeft (std::min (gap, second.getWidth()));
        matchLoopsButton->setBounds (second);
        takeGap();
    }
    else if (saveSearchButton->isVisible())
    {
        saveSearchButton->setBounds (takeRow());
        takeGap();
    }

    if (viewModel.rows.empty())
    {
        list->setVisible (false);
        starOverlay->setVisible (false);
        columnHeaderValid = false;
        hoveredColumn = -1;
        statusLabel->setBounds (area.removeFromTop (std::min (area.getHeight(), 48)));
        statusLabel->setVisible (true);
        return;
    }

    statusLabel->setVisible (running);
    if (running)
        statusLabel->setBounds (area.removeFromTop (std::min (area.getHeight(), 22)));
    const auto headerArea = area.removeFromTop (std::min (area.getHeight(), rowPixels));
    list->setBounds (area);
    list->setVisible (true);
    auto rowWidth = list->getViewport() != nullptr ? list->getViewport()->getViewWidth() : 0;
    if (rowWidth <= 0)
        rowWidth = list->getWidth();
    layoutColumnHeader (headerArea.withWidth (rowWidth));

    const auto listBounds = list->getBounds();
    starOverlay->setBounds (listBounds.withTrimmedLeft (std::max (listBounds.getWidth() - 44, 0)));
    starOverlay->setVisible (true);
    starOverlay->toFront (false);
}

void LibraryBrowserComponent::paint (juce::Graphics& g)
{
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
    const auto firstWidth = juce::roundToInt (std::ceil (bold.getStringWidthFloat (first)));
    const auto restWidth = juce::roundToInt (std::ceil (regular.getStringWidthFloat (rest)));
    g.setColour (juce::Colour (titleColour));
    g.setFont (bold);
    g.drawText (first, 8, centre - 13, firstWidth, 26, juce::Justification::centredLeft, false);
    g.setFont (regular);
    g.drawText (rest, 8 + firstWidth, centre - 13, restWidth, 26, juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (accent));
    g.fillRect (8, centre + 13 - 1, firstWidth + restWidth, 2);

    const auto x = static_cast<float> (closeArea.getX() + (closeArea.getWidth() - 24) / 2) + 6.72f;
    const auto y = static_cast<float> (closeArea.getY() + (closeArea.getHeight() - 24) / 2) + 6.72f;
    g.setColour (juce::Colour (closeHovered ? 0xFFFFFFFF : titleColour));
    g.drawLine (x, y, x + 10.56f, y + 10.56f, 2.4f);
    g.drawLine (x, y + 10.56f, x + 10.56f, y, 2.4f);

    paintColumnHeader (g);
}

void LibraryBrowserComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto over = closeArea.contains (e.getPosition());
    if (over != closeHovered)
    {
        closeHovered = over;
        repaint (closeArea.expanded (2));
    }
    const auto column = hitTestColumnHeader (e.getPosition());
    if (column != hoveredColumn)
    {
        hoveredColumn = column;
        repaint (columnHeader);
    }
}

void LibraryBrowserComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint (closeArea.expanded (2));
    }
    if (hoveredColumn != -1)
    {
        hoveredColumn = -1;
        repaint (columnHeader);
    }
}

void LibraryBrowserComponent::mouseDown (const juce::MouseEvent& e)
{
    if (closeArea.contains (e.getPosition()))
    {
        if (onCloseRequested)
            onCloseRequested();
        return;
    }
    const auto column = hitTestColumnHeader (e.getPosition());
    if (column < 0)
        return;
    static constexpr std::array<int, 4> fields { 0, 2, 3, 4 };
    viewModel.cycleSort (fields[static_cast<size_t> (column)]);
    repaint (columnHeader);
}

bool LibraryBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::spaceKey && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
    {
        if (! spaceHeld)
        {
            spaceHeld = true;
            togglePreview();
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
    return false;
}

void LibraryBrowserComponent::focusLost (FocusChangeType)
{
    spaceHeld = false;
}

help::HelpTarget LibraryBrowserComponent::helpTargetAt (juce::Point<int> position)
{
    if (closeArea.contains (position))
        return { "view.close", closeArea.withSizeKeepingCentre (24, 24) };
    if (const auto column = hitTestColumnHeader (position); column >= 0)
    {
        static const std::array<const char*, 4> ids { "library.sort.name", "library.sort.bpm", "library.sort.key", "library.sort.length" };
        return { ids[static_cast<size_t> (column)], columnCells[static_cast<size_t> (column)] };
    }
    if (! list->isVisible() || ! list->getBounds().contains (position))
        return {};
    auto* viewport = list->getViewport();
    const auto local = position - list->getPosition();
    const auto scroll = viewport != nullptr ? viewport->getViewPositionY() : 0;
    const auto row = (local.y + scroll) / rowHeight;
    if (row < 0 || row >= getNumRows())
        return {};
    const auto& r = viewModel.rowAt (row);
    const auto rowWidth = viewport != nullptr && viewport->getViewWidth() > 0 ? viewport->getViewWidth() : list->getWidth();
    const auto rowArea = juce::Rectangle<int> (list->getX(), list->getY() + row * rowHeight - scroll, rowWidth, rowHeight);
    const auto clipped = rowArea.getIntersection (list->getBounds());
    auto part = [&] (int from, int w)
    { return juce::Rectangle<int> (rowArea.getX() + from, rowArea.getY(), w, rowHeight).getIntersection (clipped); };
    if (r.isMessage)
        return {};
    if (r.kind == ViewModel::sample)
    {
        const auto star = std::min (rowWidth, 44);
        if (local.x >= rowWidth - star)
            return { "library.star", part (rowWidth - star, star) };
        if (local.x >= rowWidth - 114 && local.x < rowWidth - 82)
            return { "library.row.key", part (rowWidth - 114, 32) };
        return { "library.row", clipped };
    }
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
        case ViewModel::sample:
            break;
    }
    return { "library.row", clipped };
}

void LibraryBrowserComponent::onViewModelChanged()
{
    const auto remembered = selectedSampleId;
    const auto previous = std::exchange (suppressSelectionSync, true);
    list->updateContent();
    if (remembered >= 0)
    {
        int found = -1;
        for (int i = 0; i < getNumRows(); ++i)
        {
            const auto& r = viewModel.rowAt (i);
            if (r.kind == ViewModel::sample && ! r.isMessage && r.record.id == remembered)
            {
                found = i;
                break;
            }
        }
        if (found >= 0)
        {
            list->selectRow (found, false, true);
            selectedSampleId = remembered;
        }
        else
        {
            selectedSampleId = -1;
            list->deselectAllRows();
        }
    }
    suppressSelectionSync = previous;
    refreshMatchStrip();
    statusLabel->setText (statusText(), juce::dontSendNotification);
    resized();
    repaint();
}

void LibraryBrowserComponent::panelShown()
{
    if (importRunning())
    {
        importWasRunning = true;
        startTimer (125);
    }
    viewModel.reloadAll();
    viewModel.rebuildRows();
    viewModel.notifyListeners();
    refreshStatusLabel();
    if (isShowing())
        grabKeyboardFocus();
}

void LibraryBrowserComponent::panelHidden()
{
    stopTimer();
    stopPreview();
    stopAudition();
}
} // namespace tulo
