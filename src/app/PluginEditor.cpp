/*
 * Builds the plug-in's and the standalone program's window content and decides, from one moment to
 * the next, which overlay may lie over the machine view. The constructor stacks the children,
 * wires their callbacks to this editor and then starts a timer. Each tick pulls update, store and
 * help state, while listener callbacks handle changes that should not wait for a tick. Most paths
 * meet in layoutOverlays(), which settles the notice bar and the news, and in syncHelpOverlay(),
 * which settles the help intro. Both work from shared flags such as showUpdateNotice,
 * newsAutoShown and introShowing, so they can run repeatedly without repeating their one-time
 * effects.
 */
#include "PluginEditor.h"

#include "Announcements.h"
#include "UpdateNoticeSettings.h"

#include "hosting/ScanController.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "services/news/NewsService.h"
#include "services/store/ProductListService.h"
#include "services/store/StoreLinks.h"
#include "services/update/JoinUrl.h"
#include "services/update/UpdateNoticeState.h"
#include "state/Identifiers.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/KeyboardHook.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

namespace
{
// Components carrying this property keep their clicks while the help overlay is in help mode.
constexpr const char* helpPassThroughProperty = "tuloHelpPassThrough";
// The store's opening from the header's own button.
constexpr int headerStoreOrigin = 0;

// The program's own product, which the store does not offer.
constexpr const char* ownProductId = "tulo";

// Reads the setting afresh on each call. The icon cache is handed the value found at construction,
// whereas userManualUrl() sees a later change.
juce::String serviceBaseAddress (PluginProcessor& processor)
{
    return processor.getSettingsStore().get (tulo::ids::serviceBaseAddress).toString();
}
} // namespace

// Children are added from bottom to top: machine view, notice bar, help overlay, news, store
// panel. Changing the order of the add calls changes what covers what. The size is set only after
// they exist, because setSize() runs resized(), which uses machineView and helpOverlay without a
// null check.
PluginEditor::PluginEditor (PluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      storeIconCache (tulo::downloadStoreIcon, serviceBaseAddress (owner)),
      updateNoticeViewModel (makeUpdateNoticeViewModel (owner, false)),
      updateNoticeBar ([this]
                       {
                           const auto& address = updateNoticeViewModel->getActionAddress();
                           if (address.isNotEmpty() && openUrl)
                               openUrl (address); },
                       [this]
                       { updateNoticeViewModel->dismiss(); })
{
    storePanel.onOpen = [this] (int, juce::Component* anchor)
    { showStorePanel (anchor); };
    // The callbacks test and call openUrl at the moment of a click, so a function assigned later
    // replaces this one everywhere.
    openUrl = tulo::openInDefaultBrowser;

    machineView = std::make_unique<MachineView> (processor);
    addAndMakeVisible (*machineView);
    if (! processor.isStandaloneWrapper())
        machineView->setHeaderMenuHandler ([this] (juce::Component& button)
                                           { showPluginMenu (button); });
    // The hook is looked up when the button is clicked, so it does not matter that the window
    // hooks are filled further down.
    machineView->getHeader().onStore = [this]
    {
        if (const auto& store = machineView->getWindowHooks().storeHook)
            store (headerStoreOrigin, &machineView->getHeader().getStoreButton());
    };

    setWantsKeyboardFocus (true);
    fillKeyActions();
    assignShortcutHints();

    updateNoticeBar.setCloseButtonText ("Dismiss");
    updateNoticeBar.enableFocusRing();
    updateNoticeBar.repaint();
    // Added hidden: layoutOverlays() alone decides when the bar shows.
    addChildComponent (updateNoticeBar);
    // The help overlay lets clicks through to the bar, so it stays usable in help mode.
    updateNoticeBar.getProperties().set (helpPassThroughProperty, true);

    auto& helpMode = *machineView->getHelpModeViewModel();
    helpOverlay = std::make_unique<tulo::help::HelpBubbleOverlay> (helpMode);
    helpOverlay->contextProvider = [this]
    { return machineView->makeStatusSnapshot(); };
    helpOverlay->onIntroDismissed = [this]
    { retireIntro(); };
    helpOverlay->onOpenManual = [this]
    { openUserManual(); };
    addAndMakeVisible (*helpOverlay);
    helpMode.addListener (this);

    fillIntroHooks();
    // Registered before the first pullUpdateState() at the end of the constructor, so a notice
    // reported there already reaches updateNoticeChanged().
    updateNoticeViewModel->addListener (this);

    {
        // The callback settles the overlays first and then gives the keyboard to the machine view,
        // but only if that is showing, since JUCE expects a component to be on screen when it
        // grabs the focus.
        newsOverlay = std::make_unique<vyr::ui::NewsOverlay> (processor.getNewsService(), [this]
                                                              {
                                                                  layoutOverlays();
                                                                  if (machineView->isShowing())
                                                                      machineView->grabKeyboardFocus(); });
        newsOverlay->openLink = [this] (const juce::String& address)
        {
            if (openUrl)
                openUrl (address);
        };
        newsOverlay->enableFocusRing();
        addChildComponent (*newsOverlay);
        machineView->setNewsAvailable (true);
    }

    MachineWindowHooks hooks;
    hooks.storeHook = [this] (int origin, juce::Component* anchor)
    { openStore (origin, anchor); };
    hooks.userManualHook = [this]
    { openUserManual(); };
    hooks.newsHook = [this]
    { showNews(); };
    machineView->setWindowHooks (std::move (hooks));

    // A link from the panel opens only if isSafeStoreLink() accepts it; otherwise the click does
    // nothing.
    storePanel.onOpenLink = [this] (const juce::String& address)
    {
        if (tulo::isSafeStoreLink (address) && openUrl)
            openUrl (address);
    };
    storePanel.onClose = [this]
    { closeStorePanel (true); };
    storeIconCache.onIconsChanged = [this]
    { storePanel.repaint(); };
    addChildComponent (storePanel);
    storeViewModel.addListener (this);

    // Visibility changes of these components arrive in componentVisibilityChanged(), which keeps
    // the accessibility state in step however the panel or the news were shown or hidden.
    storePanel.addComponentListener (this);
    if (newsOverlay != nullptr)
        newsOverlay->addComponentListener (this);
    // A view opened over the face hides the face at once: so does the intro pointing into it,
    // not a timer's tick later, when a click meant for the view could land on the bubble.
    machineView->getContentContainer().addComponentListener (this);

    // The default size stands unless the plug-in branch below finds a remembered one.
    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    if (! processor.isStandaloneWrapper())
    {
        auto& settings = processor.getSettingsStore();
        const auto width = static_cast<int> (settings.get (tulo::ids::pluginEditorWidth));
        const auto height = static_cast<int> (settings.get (tulo::ids::pluginEditorHeight));
        // Both stored values must be positive, or the default stays. Each is then limited on its
        // own: a stored 300 x 5000 opens as 560 x 1678.
        if (width > 0 && height > 0)
            setSize (juce::jlimit (minWidth, maxWidth, width), juce::jlimit (minHeight, maxHeight, height));
    }

    pullUpdateState();
    startTimer (tickMs);
    startKeyHookWhenDue();
}

// The order matters: listeners and hooks that point at this editor are withdrawn while the objects
// holding them still exist, and only then are the children destroyed.
PluginEditor::~PluginEditor()
{
    stopTimer();
    if (keyHookInstalled)
        removeKeyboardHook (this);
    // topLevelKeys is a member of this editor, so the window must not keep a pointer to it. The
    // host is held by a SafePointer, which is null if that component has already gone.
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (&topLevelKeys);

    // Only the plug-in remembers its size. An editor with no width or height writes nothing, which
    // leaves the earlier values in place.
    if (! processor.isStandaloneWrapper() && getWidth() > 0 && getHeight() > 0)
    {
        auto& settings = processor.getSettingsStore();
        settings.set (tulo::ids::pluginEditorWidth, getWidth());
        settings.set (tulo::ids::pluginEditorHeight, getHeight());
    }

    updateNoticeViewModel->removeListener (this);
    storeViewModel.removeListener (this);
    machineView->getHelpModeViewModel()->removeListener (this);
    // Emptied hooks are why retireIntro() tests each one before calling it.
    introHooks = {};

    storePanel.removeComponentListener (this);
    if (newsOverlay != nullptr)
        newsOverlay->removeComponentListener (this);
    machineView->getContentContainer().removeComponentListener (this);

    machineView->setWindowHooks ({});

    // The help overlay was built on the help mode model taken from the machine view, so it goes
    // before the machine view.
    helpOverlay.reset();
    machineView.reset();
    newsOverlay.reset();
}

// Static because the constructor calls it from its initialiser list, before the editor is
// complete.
std::unique_ptr<tulo::update::UpdateNoticeViewModel> PluginEditor::makeUpdateNoticeViewModel (PluginProcessor& owner, bool suppress)
{
    return tulo::update::makeUpdateNoticeViewModel (owner.getSettingsStore(), suppress);
}

//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void PluginEditor::resized()
{
    machineView->setBounds (getLocalBounds());
    helpOverlay->setBounds (getLocalBounds());
    // The layout is passed on even while the panel is hidden; its bounds are not, as
    // showStorePanel() sets them on opening.
    storePanel.setLayout (storeLayout());
    if (storePanel.isVisible())
        storePanel.setBounds (getLocalBounds());
    layoutOverlays();
}

// The update state is pulled before syncHelpOverlay(), which reads showUpdateNotice, so a notice
// that appears in this tick already holds the intro back.
void PluginEditor::timerCallback()
{
    storePanel.setLayout (storeLayout());
    pullUpdateState();
    refreshStoreProducts (false);
    syncHelpOverlay();
    startKeyHookWhenDue();
}

//==============================================================================
juce::Rectangle<int> PluginEditor::machineAreaPixels() const
{
    // Rounds outwards so that no fraction of a pixel at the edge stays uncovered: an area from x =
    // 10.4 to 200.2 becomes 10 to 201.
    return machineView->getMachineArea().getSmallestIntegerContainer();
}

bool PluginEditor::isEditorViewOrMixerOpen() const
{
    return machineView->getViewSwitcher().isEditorViewOrMixerOpen();
}

// Keeps the news from opening by themselves. The news overlay is not counted here;
// layoutOverlays() checks it separately before asking.
bool PluginEditor::isFaceCovered() const
{
    return storePanel.isVisible() || juce::Component::getCurrentlyModalComponent() != nullptr || isEditorViewOrMixerOpen();
}

void PluginEditor::pullUpdateState()
{
    const auto state = vyr::update::currentNoticeState();
    updateNoticeViewModel->setUpdateResult (state.updateAvailable, state.version, state.link);
    // Runs even when the update result is unchanged, so a view opened or closed since the last
    // tick is taken into account.
    layoutOverlays();
}

void PluginEditor::updateNoticeChanged()
{
    auto& model = *updateNoticeViewModel;
    if (model.isVisible())
    {
        // With an action label the bar takes text and button together. Without one the text goes
        // straight into the label, and a button left from an earlier notice is hidden and the bar
        // laid out again to use its space.
        if (model.getActionLabel().isNotEmpty())
        {
            updateNoticeBar.setNotice (model.getHeadline(), model.getActionLabel());
        }
        else
        {
            auto& label = updateNoticeBar.getMessageLabel();
            if (label.getText() != model.getHeadline())
                label.setText (model.getHeadline(), juce::dontSendNotification);
            if (updateNoticeBar.getActionButton().isVisible())
            {
                updateNoticeBar.getActionButton().setVisible (false);
                updateNoticeBar.resized();
            }
        }
        // A notice may have a label but no address; its button then shows but cannot be pressed.
        updateNoticeBar.getActionButton().setEnabled (model.getActionAddress().isNotEmpty());
    }
    // Records only that a notice is wanted. Whether the bar is on screen also depends on the open
    // view, which layoutOverlays() checks.
    showUpdateNotice = model.isVisible();
    layoutOverlays();
}

// Brings bar, news and accessibility in line with the current state. It runs on every tick and
// resize, so whatever should happen once, such as an announcement or the automatic news, is
// guarded by a stored flag or value.
void PluginEditor::layoutOverlays()
{
    if (machineView == nullptr)
        return;

    // Only an editor view or the mixer counts here. The store panel and modal windows do not hide
    // the bar or the news.
    const auto covered = isEditorViewOrMixerOpen();
    // A view opened from the launcher or a key while the news show takes their place: the news
    // lie over the machine area and would hide the view.
    if (covered && newsOverlay != nullptr && newsOverlay->isVisible())
    {
        newsOverlay->stopTimer();
        newsOverlay->setVisible (false);
    }
    const auto barShown = showUpdateNotice && ! covered;
    if (updateNoticeBar.isVisible() != barShown)
        updateNoticeBar.setVisible (barShown);

    const auto area = machineView->getMachineArea();
    if (barShown)
    {
        const auto* footer = machineView->getFooter();
        // The bar sits directly above the footer when that is visible and laid out, otherwise at
        // the bottom of the machine area. With the footer's top at y = 640 the 24-pixel bar runs
        // from 616 to 640. The footer's bounds are relative to its own parent and must be
        // converted first.
        const auto bottom = footer != nullptr && footer->isVisible() && footer->getWidth() > 0 && footer->getHeight() > 0
                                ? getLocalArea (footer->getParentComponent(), footer->getBounds()).getY()
                                : juce::roundToInt (area.getBottom());
        const auto pixels = machineAreaPixels();
        updateNoticeBar.setBounds (pixels.getX(), bottom - noticeBarHeight, pixels.getWidth(), noticeBarHeight);

        // A one-off message is announced once per view model, a version once per process.
        auto& model = *updateNoticeViewModel;
        // Reached only while the bar is shown, so a message that arrives behind an open view is
        // announced once the bar appears.
        if (model.isVisible())
        {
            const auto& oneOff = model.getOneOffMessage();
            auto announce = false;
            if (oneOff.isNotEmpty())
            {
                // Compare before storing: the other way round, the texts would always match and
                // nothing would be announced.
                announce = model.getLastAnnouncedOneOffMessage() != oneOff;
                model.setLastAnnouncedOneOffMessage (oneOff);
            }
            else
            {
                announce = model.needsAnnouncement();
                model.markAnnounced();
            }
            if (announce)
                tulo::Announcements::post (updateNoticeBar.getMessageLabel().getText());
        }
    }

    if (newsOverlay != nullptr)
        newsOverlay->setBounds (machineAreaPixels());

    updateModalAccessibility();

    // Opens unread news by itself at most once per editor. It waits for a finished fetch that came
    // from the network. Unread news behind a covered face leave the flag false, so the next call
    // tries again; a fetch with nothing unread sets it, and later news then wait for the user to
    // ask.
    if (! newsAutoShown && newsOverlay != nullptr && ! newsOverlay->isVisible())
    {
        auto& news = processor.getNewsService();
        if (news.finished() && news.fetchedFromNetwork())
        {
            if (news.hasUnread())
            {
                if (! isFaceCovered())
                {
                    // Set before showNews(), which calls layoutOverlays() again from inside this
                    // call.
                    newsAutoShown = true;
                    showNews();
                }
            }
            else
            {
                newsAutoShown = true;
            }
        }
    }
}

void PluginEditor::showNews()
{
    if (newsOverlay == nullptr)
        return;
    newsOverlay->setBounds (machineAreaPixels());
    processor.getNewsService().markAllRead();
    newsOverlay->rebuild();
    newsOverlay->setVisible (true);
    // The overlay's own timer runs only for the time it is shown; layoutOverlays() stops it when
    // an opened view takes the news' place.
    newsOverlay->startTimer (tickMs);
    if (newsOverlay->getCloseButton().isShowing())
        newsOverlay->getCloseButton().grabKeyboardFocus();
    layoutOverlays();
}

//==============================================================================
void PluginEditor::openStore (int origin, juce::Component* anchor)
{
    juce::ignoreUnused (origin);
    showStorePanel (anchor);
}

// An unforced call, as made by the timer, does nothing while the store is closed or the generation
// matches the one handed over last.
void PluginEditor::refreshStoreProducts (bool force)
{
    auto& catalogue = processor.getProductListService();
    const auto generation = catalogue.generation();
    if (! force && (! storeOpen || generation == storeFilledAt))
        return;
    // The generation was read before the products. If the list changes in between, the numbers
    // differ at the next tick and the list is fetched again, so no change is missed.
    storeFilledAt = generation;
    // How the fetch ended first: the state the products build then carries its notice.
    storeViewModel.setCatalogueFetch (catalogue.fetchOutcome());
    storeViewModel.setProducts (makeStoreEntries (catalogue.getProducts(), ownProductId));
}

void PluginEditor::storeStateChanged()
{
    storePanel.setState (storeViewModel.state());
}

tulo::StoreLayout PluginEditor::storeLayout() const
{
    return { getLocalBounds() };
}

void PluginEditor::showStorePanel (juce::Component* anchor)
{
    // Remembered for closeStorePanel(). A SafePointer is used because the anchor may be deleted
    // while the panel is open.
    focusBeforeStore = anchor;
    // Forced because storeOpen is still false here and an unforced call would return at once.
    refreshStoreProducts (true);
    storeOpen = true;
    storePanel.setState (storeViewModel.state());
    storePanel.setLayout (storeLayout());
    storePanel.setBounds (getLocalBounds());
    storePanel.setVisible (true);
    // Comes after setVisible(), as a hidden component cannot take the keyboard focus.
    storePanel.grabInitialFocus();
}

void PluginEditor::closeStorePanel (bool restoreFocus)
{
    storeOpen = false;
    // Read before hiding, so that closing a panel that is already closed does not pull the focus
    // away from wherever the user is now.
    const auto wasVisible = storePanel.isVisible();
    storePanel.setVisible (false);
    if (! restoreFocus || ! wasVisible)
        return;
    if (auto* target = tulo::focusTargetAfterPanel (focusBeforeStore.getComponent(), storePanel, machineView.get()); target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

void PluginEditor::componentVisibilityChanged (juce::Component& component)
{
    updateModalAccessibility();
    // The next tick shows the intro again once the face is back.
    if (&component == &machineView->getContentContainer() && ! component.isVisible() && introShowing)
    {
        // Cleared before the bubble is hidden. Should hiding it report back through
        // onIntroDismissed, retireIntro() then returns early and the intro is not recorded as
        // seen.
        introShowing = false;
        introHooks.hideIntro();
    }
}

void PluginEditor::updateModalAccessibility()
{
    // Only the store panel is treated as modal here; with it hidden, null is passed.
    hiddenFromAccessibility.update (*this, storePanel.isVisible() ? &storePanel : nullptr);
}

//==============================================================================
void PluginEditor::fillIntroHooks()
{
    introHooks.hasSeenIntro = [this]
    { return static_cast<bool> (processor.getSettingsStore().get (tulo::ids::helpIntroSeen)); };
    introHooks.markIntroSeen = [this]
    { processor.getSettingsStore().set (tulo::ids::helpIntroSeen, true); };
    introHooks.showIntro = [this]
    { return showIntroBubble(); };
    introHooks.hideIntro = [this]
    { helpOverlay->dismissIntro(); };
}

// Returns false when there is nothing on screen to point at. syncHelpOverlay() then leaves
// introShowing false and tries again on the next tick.
bool PluginEditor::showIntroBubble()
{
    auto* anchor = machineView->findShowingAnchor();
    if (anchor == nullptr)
        return false;
    using Wording = tulo::help::HelpBubbleOverlay::IntroWording;
    const auto wording = anchor->getComponentID() == "viewsButton" ? Wording::views : Wording::mouse;
    return helpOverlay->showIntro (anchor, userManualUrl().isNotEmpty(), wording);
}

// Does two separate jobs: it suspends the help overlay while something lies over the face, and it
// shows or withdraws the first-run intro, whose conditions are stricter.
void PluginEditor::syncHelpOverlay()
{
    if (helpOverlay == nullptr || machineView == nullptr)
        return;

    const auto newsShowing = newsOverlay != nullptr && newsOverlay->isVisible();
    const auto modalActive = juce::Component::getCurrentlyModalComponent() != nullptr;
    const auto suspended = storePanel.isVisible() || newsShowing || modalActive || machineView->isOverlayShowing();
    if (suspended != helpOverlay->isSuspended())
        helpOverlay->setSuspended (suspended);
    helpOverlay->refresh();

    // The intro waits until nothing else asks for the user's attention.
    auto* anchor = machineView->findShowingAnchor();
    // A changed anchor counts as blocked only while the intro is up. When it moves from one button
    // to another, this tick hides the bubble and the next, 250 ms later, can show it at the new
    // place.
    const auto blocked = introHeldBack || (introShowing && helpOverlay->getIntroAnchor() != anchor)
                         || storePanel.isVisible() || modalActive || isEditorViewOrMixerOpen() || machineView->getHelpModeViewModel()->isEnabled()
                         || newsShowing || showUpdateNotice || processor.getScanController().firstRunOfferAwaitingAnswer() || machineView->isOverlayShowing()
                         || anchor == nullptr;

    if (introShowing)
    {
        // Being blocked only withdraws the bubble, without marking it seen, so it returns later.
        // The setting is checked here too, as it may have been set since the bubble appeared.
        if (blocked || introHooks.hasSeenIntro())
        {
            introShowing = false;
            introHooks.hideIntro();
        }
    }
    else if (! blocked && ! introHooks.hasSeenIntro() && introHooks.showIntro())
    {
        introShowing = true;
    }

    helpOverlay->positionIntro();
}

// Ends the intro for good by storing that it was seen, unlike the temporary hiding elsewhere. It
// does nothing unless the bubble is up, and clears the flag first so that a nested call from
// hiding it returns at once.
void PluginEditor::retireIntro()
{
    if (! introShowing)
        return;
    introShowing = false;
    if (introHooks.hideIntro)
        introHooks.hideIntro();
    if (introHooks.markIntroSeen)
        introHooks.markIntroSeen();
}

// Switching help mode either on or off counts as having seen an intro that is showing.
void PluginEditor::helpModeChanged (bool)
{
    retireIntro();
}

//==============================================================================
juce::String PluginEditor::userManualUrl() const
{
    return tulo::update::joinUrl (serviceBaseAddress (processor), tulo::update::userManualPath);
}

void PluginEditor::openUserManual()
{
    const auto address = userManualUrl();
    if (address.isEmpty())
    {
        // Asked for, it must say why nothing opens.
        if (machineView != nullptr)
            machineView->getToast().show (userManualMissingText);
        return;
    }
    if (openUrl)
        openUrl (address);
}

bool PluginEditor::canShowMenuView (int viewIndex) const
{
    return machineView != nullptr && machineView->getViewSwitcher().canOpenView (PluginMenuActions::viewIdForMenuIndex (viewIndex));
}

void PluginEditor::showMenuView (int viewIndex)
{
    if (machineView != nullptr)
        machineView->openView (PluginMenuActions::viewIdForMenuIndex (viewIndex), 3, nullptr);
}

// The actions object listens to the model and is declared before it in the class, so the model is
// destroyed first and never outlives its listener.
AppMenuBarModel& PluginEditor::getOrCreateMenuModel()
{
    if (menuModel == nullptr)
    {
        menuActions = std::make_unique<PluginMenuActions> (*this);
        menuModel = std::make_unique<AppMenuBarModel>();
        menuModel->pluginMode = true;
        menuModel->addListener (menuActions.get());
        menuModel->undoStateProvider = [this]
        { return AppMenuBarModel::makeUndoState (machineView->getUndoManager()); };
        // Asked for when a menu needs the state, not stored. Without a project document the
        // default state is returned.
        menuModel->projectStateProvider = [this]
        {
            AppMenuBarModel::ProjectMenuState state;
            if (auto* document = processor.getProjectDocument())
            {
                state.projectName = document->getName();
                // A document with no file on disk yet compares equal to an empty juce::File.
                state.isUntitled = document->getCurrentFile() == juce::File();
                state.isBusy = document->isSaving() || document->isExporting();
            }
            return state;
        };
        menuModel->recentProjectsProvider = [this]
        { return machineView != nullptr ? MachineView::recentProjects() : juce::Array<juce::File>(); };
        menuModel->viewAvailableProvider = [this] (int viewIndex)
        { return canShowMenuView (viewIndex); };
    }
    return *menuModel;
}

void PluginEditor::showPluginMenu (juce::Component& anchor)
{
    if (machineView == nullptr)
        return;

    // All five menus are built now, from the state at the moment of the click.
    auto& model = getOrCreateMenuModel();
    juce::PopupMenu menu;
    const auto names = model.getMenuBarNames();
    for (int index = 0; index < names.size(); ++index)
        menu.addSubMenu (names[index], model.getMenuForIndex (index, names[index]));

    // The menu is asynchronous and a host may delete the editor while it is open; the SafePointer
    // then turns null and the choice is dropped.
    juce::Component::SafePointer<PluginEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor), [safe] (int result)
                        {
                            // JUCE reports 0 when the menu is dismissed without a choice. The
                            // submenus share one pop-up and only the item id comes back, with 0
                            // passed as the menu index, so ids must be distinct across all the
                            // menus.
                            if (safe != nullptr && result != 0 && safe->menuModel != nullptr)
                                safe->menuModel->menuItemSelected (result, 0); });
}
