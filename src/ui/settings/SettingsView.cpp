/*
 * Runs the settings panel: it draws the header and sidebar itself and hands the scrolling area to
 * one SettingsPage at a time. A tab click goes through selectTab to rebuildTabContent, which
 * clears the old rows and controls, makes or reuses the page, lets it build, and then lays it out.
 * Pages reach back through PageHost, which forwards to the view's own members. While the view is
 * open a timer refreshes the rows and ticks the page; device and colour selector changes arrive in
 * changeListenerCallback. Teardown order matters, because row callbacks point into the page and
 * the view.
 */
#include "ui/settings/SettingsView.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsKeyTable.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/settings/AppearanceSettingsTab.h"
#include "ui/settings/AudioSettingsTab.h"
#include "ui/settings/ColourCallOuts.h"
#include "ui/settings/DescriptorSettingsTab.h"
#include "ui/settings/EngineSettingsTab.h"
#include "ui/settings/FilesSettingsTab.h"
#include "ui/settings/HelpSettingsTab.h"
#include "ui/settings/ImagePickerSection.h"
#include "ui/settings/MacrosSettingsTab.h"
#include "ui/settings/MidiSettingsTab.h"
#include "ui/settings/PluginsSettingsTab.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsPrompts.h"
#include "ui/settings/SettingsRowModel.h"
#include "ui/settings/StorageSettingsTab.h"

namespace tulo
{
namespace
{
    constexpr int maximumHeaderHeight = 44;
    constexpr int sidebarWidth = 150;
} // namespace

/** The view as its pages see it. */
class SettingsView::PageHost final : public SettingsPageHost
{
public:
    // Stores the reference and nothing else, since the view is still being constructed here: rows,
    // which rows() dereferences, is made after the host.
    explicit PageHost (SettingsView& owner) : view (owner) {}

    PluginProcessor& processor() override { return view.processor; }
    SettingsStore& settings() override { return view.processor.getSettingsStore(); }
    juce::Component& content() override { return view.content; }
    SettingsRowModel& rows() override { return *view.rows; }
    const SettingsViewHooks& hooks() const override { return view.hooks; }
    SettingsPrompts& prompts() override { return *view.prompts; }
    RenamePadDialog& renameDialog() override { return view.renameDialog; }
    // The scroll bar's thickness comes off whether or not the bar shows, so a page can measure its
    // height before it is known if it will scroll.
    int viewportInnerWidth() const override { return view.viewport.getWidth() - view.viewport.getScrollBarThickness(); }

    void askToConfirm (const juce::String& title, const juce::String& text, const juce::String& confirmText, std::function<void()> action) override
    {
        // The action is set before the dialog shows and replaces the one left by an earlier
        // question.
        view.confirmDialog.onConfirm = std::move (action);
        view.confirmDialog.show (title, text, confirmText);
    }

    // The null action matters: it clears a previous question's onConfirm, so pressing OK on a
    // notice runs nothing.
    void showNotice (const juce::String& title, const juce::String& message) override { askToConfirm (title, message, "OK", nullptr); }
    void refreshRowValues() override { view.refreshRowValues(); }
    void relayout() override { view.resized(); }

    void rebuildLater() override
    {
        // Posted rather than called, because a rebuild destroys the controls and the caller may be
        // inside one of their callbacks. The weak reference covers a view deleted before the
        // message arrives.
        juce::MessageManager::callAsync ([weak = juce::WeakReference<SettingsView> (&view)]
                                         {
                                             if (auto* later = weak.get())
                                                 later->rebuildTabContent(); });
    }

    void close() override { view.close(); }

    void repaintMachine() override
    {
        // Goes up to the top-level component, since the machine is drawn outside this view's own
        // bounds.
        if (auto* top = view.getTopLevelComponent())
            top->repaint();
    }

    void listenToDevices (juce::ChangeBroadcaster& devices) override { view.listenToDevices (devices); }

private:
    SettingsView& view;
};

// Members are built in the order the class declares them: the host before the rows, and both
// before the pickers, which take the host.
SettingsView::SettingsView (PluginProcessor& owner)
    : processor (owner),
      prompts (SettingsPrompts::makeFrameworkPrompts()),
      pageHost (std::make_unique<PageHost> (*this)),
      rows (std::make_unique<SettingsRowModel> (content)),
      backgroundPicker (std::make_unique<ImagePickerSection> (*pageHost, ids::machineBackground, "Background", "settings.appearance.background")),
      texturePicker (std::make_unique<ImagePickerSection> (*pageHost, ids::machineTexture, "Texture", "settings.appearance.texture")),
      colourCallOuts (std::make_unique<ColourCallOuts> (*this))
{
    setComponentID ("settingsView");
    setWantsKeyboardFocus (true);
    setLookAndFeel (&settingsLookAndFeel);

    // False leaves ownership with the view: content is a member, so the viewport must not delete
    // it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (helpButton);

    // Builds the first page before the view has a size. Layout clamps its widths and heights, so
    // this works at zero by zero, and page is set from here on.
    rebuildTabContent();

    renameDialog.getRenameButton().setButtonText ("Add");
    // Both dialogs are added after the viewport, so they lie in front of it, and stay hidden until
    // they are shown.
    addChildComponent (renameDialog);
    addChildComponent (confirmDialog);
}

SettingsView::~SettingsView()
{
    stopTimer();
    stopListeningToDevices();
    colourCallOuts->dismissAll();
    // Rows first: their callbacks point into the page and the view.
    rows->clear();
    content.removeAllChildren();
    page.reset();
    backgroundPicker->clear();
    texturePicker->clear();
    // The look-and-feel is a member and dies before the Component base, so the base must let go of
    // it here.
    setLookAndFeel (nullptr);
}

void SettingsView::setOnOpenManual (std::function<void()> callback) { hooks.onOpenManual = std::move (callback); }

void SettingsView::setOnShowNews (std::function<void()> callback) { hooks.onShowNews = std::move (callback); }

void SettingsView::setOnSp1200ModeRequested (std::function<void (int)> callback) { hooks.onSp1200ModeRequested = std::move (callback); }

void SettingsView::setMachineSnapshotProvider (std::function<MachineChromeSnapshot (int)> provider) { hooks.machineSnapshotProvider = std::move (provider); }

// Null restores the framework's prompts, so prompts is not left empty. The old object is destroyed
// here, so a reference from PageHost::prompts() must not be kept across this call.
void SettingsView::setPrompts (std::unique_ptr<SettingsPrompts> replacement)
{
    prompts = replacement != nullptr ? std::move (replacement) : SettingsPrompts::makeFrameworkPrompts();
}

//==============================================================================
std::vector<SettingsView::TabInfo> SettingsView::visibleTabs() const
{
    return visibleTabs (processor.isStandaloneWrapper());
}

juce::String SettingsView::settingHelpId (const juce::Identifier& key) { return tulo::settingHelpId (key); }

juce::Rectangle<int> SettingsView::fromProjectBadgeBounds() const
{
    // Measured with the font that paint() uses for the badge. With the help button at x 700 and
    // text 90 wide, the badge starts at 578, is 110 wide and ends at 688, 12 pixels short of the
    // button.
    const auto textWidth = juce::roundToInt (settingsRegularFont (12.0f).getStringWidthFloat ("FROM PROJECT"));
    return { helpButton.getX() - textWidth - 32, 12, textWidth + 20, 20 };
}

//==============================================================================
void SettingsView::open()
{
    // Read before the rebuild, so the timer later compares against the state the page was built
    // with.
    apcMiniConnected = isApcMiniConnected();
    rebuildTabContent();
    syncFromProjectFlag();
    setVisible (true);
    toFront (true);
    // Off screen (a window not shown yet) there is no focus to take.
    if (isShowing())
        grabKeyboardFocus();
    startTimer (refreshIntervalMs);
}

// The page is kept, and so is a device listener if the audio page set one; a device change while
// the view is hidden still saves the settings.
void SettingsView::close()
{
    stopTimer();
    setVisible (false);
}

void SettingsView::selectTab (Tab tab)
{
    const auto tabs = visibleTabs();
    const auto offered = std::any_of (tabs.begin(), tabs.end(), [tab] (const auto& info)
                                      { return info.tab == tab; });
    // front() relies on the list of visible tabs not being empty.
    const auto chosen = offered ? tab : tabs.front().tab;
    // Choosing the tab already shown returns here without a rebuild, which keeps its scroll
    // position.
    if (chosen == currentTab)
        return;
    currentTab = chosen;
    apcMiniConnected = isApcMiniConnected();
    rebuildTabContent();
    syncFromProjectFlag();
}

void SettingsView::syncFromProjectFlag()
{
    // Runs on each tick, so it repaints just when the flag flips and the badge has to appear or
    // go.
    const auto active = processor.getEmbeddedSettingsScope().isActive();
    if (active != fromProjectActive)
    {
        fromProjectActive = active;
        repaint();
    }
}

// Makes an unbuilt page; rebuildTabContent calls build() on it. The appearance page borrows the
// pickers and call-outs by reference, as the view keeps them beyond the page's life.
std::unique_ptr<SettingsPage> SettingsView::makePage (Tab tab)
{
    auto& host = *pageHost;
    // Metronome, turntable and library share one page class and differ by the section passed to
    // it.
    const auto descriptor = [&host] (SettingsSection section)
    { return std::make_unique<DescriptorSettingsTab> (host, static_cast<int> (section)); };
    switch (tab)
    {
        case Tab::audio: return std::make_unique<AudioSettingsTab> (host);
        case Tab::metronome: return descriptor (SettingsSection::metronome);
        case Tab::midi: return std::make_unique<MidiSettingsTab> (host);
        case Tab::appearance: return std::make_unique<AppearanceSettingsTab> (host, *backgroundPicker, *texturePicker, *colourCallOuts);
        case Tab::turntable: return descriptor (SettingsSection::turntable);
        case Tab::library: return descriptor (SettingsSection::library);
        case Tab::plugins: return std::make_unique<PluginsSettingsTab> (host);
        case Tab::storage: return std::make_unique<StorageSettingsTab> (host);
        case Tab::macros: return std::make_unique<MacrosSettingsTab> (host);
        case Tab::help: return std::make_unique<HelpSettingsTab> (host);
        case Tab::files: return std::make_unique<FilesSettingsTab> (host);
        case Tab::engine:
        default: return std::make_unique<EngineSettingsTab> (host);
    }
}

// Safe to repeat for the same tab. It must not run straight from a callback of a control inside
// content, which it removes; PageHost::rebuildLater is the way in from there.
void SettingsView::rebuildTabContent()
{
    // The broadcaster is dropped first; a page that wants device changes has to ask for them again
    // after this.
    stopListeningToDevices();

    // Refreshers first: they point at the controls the rest of this takes away.
    rows->clear();
    content.removeAllChildren();
    // A page kept for the same tab keeps what it keeps across rebuilds (the plug-in, MIDI and
    // macro pages); another tab's page goes whole.
    if (page == nullptr || pageTab != currentTab)
    {
        // Reset before makePage, so the old page is gone before the new one is constructed; plain
        // assignment would let the two overlap.
        page.reset();
        page = makePage (currentTab);
        pageTab = currentTab;
    }
    page->build();

    // Layout comes after build(), because the content height is asked of the built page. The
    // scroll position is reset last, once the content has its new size.
    resized();
    viewport.setViewPosition (0, 0);
}

void SettingsView::refreshRowValues()
{
    rows->refresh();
    syncFromProjectFlag();
}

// Follows one broadcaster at a time: stopListeningToDevices must come before a second call, or the
// first would stay registered with no pointer left to remove it by.
void SettingsView::listenToDevices (juce::ChangeBroadcaster& devices)
{
    deviceManager = &devices;
    devices.addChangeListener (this);
    // The direct call below saves the settings once. The flag keeps it from queueing a rebuild,
    // which would otherwise lead back here through the audio page and repeat without end.
    applyingInitialDeviceState = true;
    changeListenerCallback (&devices);
    applyingInitialDeviceState = false;
}

void SettingsView::stopListeningToDevices()
{
    if (deviceManager != nullptr)
        deviceManager->removeChangeListener (this);
    // Cleared so that a second call does nothing and changeListenerCallback ignores a late message
    // from the old source.
    deviceManager = nullptr;
}

void SettingsView::setBackgroundLibrary (CustomImageLibrary* library)
{
    backgroundPicker->setLibrary (library);
    // On another tab nothing needs rebuilding: the picker keeps the library until the appearance
    // page is next built.
    if (currentTab == Tab::appearance)
        rebuildTabContent();
}

void SettingsView::setTextureLibrary (CustomImageLibrary* library)
{
    texturePicker->setLibrary (library);
    if (currentTab == Tab::appearance)
        rebuildTabContent();
}

//==============================================================================
void SettingsView::paint (juce::Graphics& g)
{
    using namespace settingsColours;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerHeight = juce::jmin (h, maximumHeaderHeight);

    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (header));
    g.fillRect (0, 0, w, headerHeight);
    // A two-pixel accent line along the header's bottom edge, thinner if the view itself is lower
    // than that.
    const auto line = juce::jmin (headerHeight, 2);
    g.setColour (juce::Colour (accent));
    g.fillRect (0, headerHeight - line, w, line);

    // The title leaves 16 pixels on the left and 68 on the right: at width 600 it gets 516. The
    // clamps stop a narrow view from giving a negative width.
    drawHeadingText (g, juce::Rectangle<int> (16, 0, juce::jmax (juce::jmax (w - 32, 0) - 52, 0), headerHeight).toFloat(), "Settings", 22.0f, juce::Colour (text));

    g.setColour (juce::Colour (closeHovered ? highlight : dimmed));
    drawCloseGlyph (g, closeBounds.toFloat());

    if (fromProjectActive)
    {
        g.setFont (settingsRegularFont (12.0f));
        const auto badge = fromProjectBadgeBounds();
        g.setColour (juce::Colour (accent));
        g.fillRoundedRectangle (badge.toFloat(), 4.0f);
        g.setColour (juce::Colour (highlight));
        g.drawText ("FROM PROJECT", badge, juce::Justification::centred, false);
    }

    tabBar.paint (g, visibleTabs(), currentTab);
}

void SettingsView::mouseMove (const juce::MouseEvent& event)
{
    const auto overClose = closeBounds.contains (event.getPosition());
    if (overClose != closeHovered)
    {
        closeHovered = overClose;
        // The close glyph can repaint alone, while a change of hovered tab below repaints the
        // view.
        repaint (closeBounds);
    }
    if (tabBar.setHoveredTab (tabBar.tabAt (event.getPosition())))
        repaint();
}

void SettingsView::mouseExit (const juce::MouseEvent&)
{
    // Read before the two resets, so leaving with nothing hovered costs no repaint. An index of -1
    // means no tab.
    const auto wasSet = closeHovered || tabBar.getHoveredTab() >= 0;
    closeHovered = false;
    tabBar.setHoveredTab (-1);
    if (wasSet)
        repaint();
}

void SettingsView::mouseDown (const juce::MouseEvent& event)
{
    if (closeBounds.contains (event.getPosition()))
    {
        close();
        return;
    }
    const auto tabs = visibleTabs();
    const auto index = tabBar.tabAt (event.getPosition());
    // The bar was laid out with an earlier list of tabs, so the index is checked against the fresh
    // one before use.
    if (index >= 0 && index < static_cast<int> (tabs.size()))
        selectTab (tabs[static_cast<size_t> (index)].tab);
}

bool SettingsView::keyPressed (const juce::KeyPress& key)
{
    // Help gets the key first, so an Escape that dismisses help does not close the view as well.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
    {
        close();
        return true;
    }
    return false;
}

//==============================================================================
void SettingsView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerHeight = juce::jmin (h, maximumHeaderHeight);

    confirmDialog.setBounds (0, 0, w, h);
    renameDialog.setBounds (0, 0, w, h);

    // Scaled layouts of the owner ask for a larger corner on the view or one of its parents.
    const auto inset = closeCornerInset (*this);
    // With width 800 and no inset, the close button spans 760 to 788 and the help button 720 to
    // 748.
    closeBounds = { w - inset - 40, 8, 28, 28 };
    helpButton.setBounds (w - inset - 80, 8, 28, 28);

    const auto sidebar = juce::jmin (w, sidebarWidth);
    tabBar.layout (static_cast<int> (visibleTabs().size()), headerHeight + 8, h - headerHeight - 16, sidebar);

    // At 800 by 500 this gives a viewport at 166, 56 that is 618 wide and 432 high.
    viewport.setBounds (sidebar + 16, headerHeight + 12, juce::jmax (w - sidebar - 32, 0), juce::jmax (h - headerHeight - 24, 0));
    const auto vw = viewport.getWidth();
    const auto vh = viewport.getHeight();
    const auto needed = contentHeight (vh);
    // Room for the scroll bar is taken off just when the page is taller than the viewport, so
    // controls do not run under it.
    const auto contentWidth = needed > vh ? juce::jmax (vw - viewport.getScrollBarThickness(), 10) : juce::jmax (vw, 10);
    // At least as tall as the viewport, so a short page still has the full area to lay out in.
    content.setSize (contentWidth, juce::jmax (vh, needed));

    if (page != nullptr)
        page->layout (content.getLocalBounds());
}

int SettingsView::contentHeight (int available) const
{
    // Without a page the answer is the space on offer, which means no scrolling.
    return page != nullptr ? page->contentHeight (available) : available;
}

//==============================================================================
void SettingsView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
    {
        // A selector can report after its tab was left; with no appearance page the change is
        // dropped.
        if (auto* appearance = currentPage<AppearanceSettingsTab>())
            appearance->colourChosen (*selector);
        return;
    }
    if (source == nullptr || source != deviceManager)
        return;
    // Also reached through the direct call in listenToDevices, so the store is saved there too.
    processor.getSettingsStore().saveAll();
    if (applyingInitialDeviceState || currentTab != Tab::audio)
        return;
    // Deferred, because rebuilding here would remove the listener and the controls while the
    // broadcaster is still calling.
    pageHost->rebuildLater();
}

help::HelpTarget SettingsView::helpTargetAt (juce::Point<int> position)
{
    // Tested in the order close button, badge, tabs; a point on none of them gives an empty
    // target.
    if (closeBounds.contains (position))
        return { "view.close", closeBounds };
    if (fromProjectActive && fromProjectBadgeBounds().contains (position))
        return { "settings.from-project", fromProjectBadgeBounds() };
    const auto tabs = visibleTabs();
    const auto index = tabBar.tabAt (position);
    if (index >= 0 && index < static_cast<int> (tabs.size()))
        return { tabHelpId (tabs[static_cast<size_t> (index)].tab), getTabBounds()[index] };
    return {};
}

void SettingsView::timerCallback()
{
    refreshRowValues();
    if (page != nullptr)
        page->tick();

    // Offered again only when nothing is being clicked or asked: a rebuild under a held
    // mouse button or an open menu would pull the control away from the user.
    if (processor.isStandaloneWrapper() && currentTab == Tab::midi)
    {
        const auto connected = isApcMiniConnected();
        if (connected != apcMiniConnected && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
            && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        {
            // Updated only together with the rebuild. If a menu or held button blocks it, the old
            // value stays and the next tick, 125 ms later, tries again.
            apcMiniConnected = connected;
            rebuildTabContent();
        }
    }
}
} // namespace tulo
