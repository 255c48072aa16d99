/*
 * Takes on a hosted instance's editor, shows it centred in a scrolling area under a header, and
 * gives it up before the instance goes. open() adopts the editor, registers for the plug-in's
 * release notice and starts a timer. Each tick runs updateHeader(), which refreshes the title's
 * latency, or closes the overlay once the provider stops returning the same ready instance. That
 * path and the release notice both end in close(), whose detachEditor() drops the editor and the
 * registration.
 */
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/plugins/HostedLatencyTitle.h"

namespace tulo
{
namespace
{
    const juce::Colour overlayBackground { 0xff1a1a1a };
    const juce::Colour headerBand { 0xff2a2a2a };
    const juce::Colour titleText { 0xffe8e8e8 };
} // namespace

EmbeddedPluginEditorOverlay::EmbeddedPluginEditorOverlay()
{
    // False leaves ownership here: the holder is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&holder, false);
    viewport.setScrollBarsShown (true, true);
    holder.onChildBoundsChanged = [this]
    { centreEditor(); };

    titleLabel.setColour (juce::Label::textColourId, titleText);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setFont (MachineAssets::europaBoldFont (16.0f));

    doneButton.setComponentID ("view.close");
    doneButton.onClick = [this]
    { close(); };

    addAndMakeVisible (viewport);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (doneButton);
    addAndMakeVisible (helpButton);

    // The machine below must not receive clicks while the overlay shows.
    setInterceptsMouseClicks (true, true);
    setVisible (false);
}

// Bypasses close(), so onClosed is not called during destruction.
EmbeddedPluginEditorOverlay::~EmbeddedPluginEditorOverlay()
{
    stopTimer();
    detachEditor();
}

bool EmbeddedPluginEditorOverlay::open (PluginProvider provider, SampleRateProvider sampleRate)
{
    close();

    auto* plugin = provider ? provider() : nullptr;
    auto* shown = plugin != nullptr && plugin->isInstanceReady() ? plugin->getPluginInstance() : nullptr;
    if (shown == nullptr)
        return false;

    // The callback can run code that changes the plug-in, so its instance is compared again
    // afterwards.
    if (onOpeningEditor)
        onOpeningEditor (*shown);
    // An editor another view still owns would end up with two owners.
    if (shown->getActiveEditor() != nullptr || plugin->getPluginInstance() != shown)
        return false;

    std::unique_ptr<juce::Component> created;
    if (shown->hasEditor())
        created.reset (shown->createEditorIfNeeded());
    // Covers both a plug-in without an editor and one that failed to create it.
    if (created == nullptr)
        created = std::make_unique<juce::GenericAudioProcessorEditor> (*shown);

    pluginProvider = std::move (provider);
    sampleRateProvider = std::move (sampleRate);
    title = shown->getName();
    instance = shown;
    listenedPlugin = plugin;
    plugin->addReleaseListener (this);
    editor = std::move (created);
    holder.addAndMakeVisible (*editor);
    openFlag = true;
    refreshTitle();

    setVisible (true);
    toFront (false);
    // Showing the overlay does not change its size, so the layout is run by hand to place the new
    // editor.
    resized();
    startTimer (checkIntervalMs);
    return true;
}

void EmbeddedPluginEditorOverlay::updateHeader()
{
    if (! openFlag)
        return;

    // The provider is asked afresh on each check, and the stored instance pointer is only
    // compared, not dereferenced.
    auto* plugin = pluginProvider ? pluginProvider() : nullptr;
    if (plugin != nullptr && plugin->isInstanceReady() && plugin->getPluginInstance() == instance)
        refreshTitle();
    else
        close();
}

// openFlag drops first, so a nested or repeated close() does not call onClosed again. The callback
// comes last, when the editor is gone and isOpen() is already false, so it can open another editor
// without this call undoing it.
void EmbeddedPluginEditorOverlay::close()
{
    stopTimer();
    const auto wasOpen = openFlag;
    openFlag = false;
    detachEditor();
    setVisible (false);
    if (wasOpen && onClosed)
        onClosed();
}

void EmbeddedPluginEditorOverlay::closeForInstance (const juce::AudioProcessor& other)
{
    if (openFlag && instance == &other)
        close();
}

void EmbeddedPluginEditorOverlay::refreshTitle()
{
    auto text = title;
    if (auto* plugin = pluginProvider ? pluginProvider() : nullptr)
        text += latencySuffix (plugin->getLatencySamples());
    titleLabel.setText (text, juce::dontSendNotification);
}

juce::String EmbeddedPluginEditorOverlay::latencySuffix (int latencySamples) const
{
    return pluginViews::latencyTitleSuffix (latencySamples, sampleRateProvider);
}

// Must run while the instance is alive, because the editor's processor reference is used here. The
// cast is needed since the editor is held as a plain component.
void EmbeddedPluginEditorOverlay::detachEditor()
{
    if (editor != nullptr)
    {
        holder.removeChildComponent (editor.get());
        // The instance forgets the editor it made before the editor goes.
        if (auto* own = dynamic_cast<juce::AudioProcessorEditor*> (editor.get()))
            own->processor.editorBeingDeleted (own);
        editor.reset();
    }
    instance = nullptr;
    forgetPlugin();
}

void EmbeddedPluginEditorOverlay::forgetPlugin()
{
    // The weak reference reads null once the plug-in is destroyed, so no call reaches a dead
    // object.
    if (auto* plugin = listenedPlugin.get())
        plugin->removeReleaseListener (this);
    listenedPlugin = nullptr;
}

void EmbeddedPluginEditorOverlay::hostedInstanceAboutToBeReleased (IEditableHostedPlugin&, juce::AudioPluginInstance& released)
{
    // The instance is still alive here; its editor must go before it does.
    closeForInstance (released);
}

void EmbeddedPluginEditorOverlay::timerCallback()
{
    updateHeader();
}

void EmbeddedPluginEditorOverlay::paint (juce::Graphics& g)
{
    g.fillAll (overlayBackground);
    g.setColour (headerBand);
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));
}

// Done takes up to 96 pixels on the right, help up to 32 beside it, and the title gets the rest.
// At 400 by 300, c is 304: Done sits at x 310, 84 wide, help at 272, the title is 252 wide and the
// viewport gets 400 by 256. When the width is 96 or less, c and t are 0 and only Done keeps any
// width.
void EmbeddedPluginEditorOverlay::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto H = juce::jmin (h, headerHeight);
    const auto r = juce::jmin (w, 96);
    const auto c = w - r;
    const auto t = juce::jmin (c, 32);

    doneButton.setBounds (c + 6, 6, juce::jmax (r - 12, 0), juce::jmax (H - 12, 0));
    helpButton.setBounds (c - t, 6, c >= 0 && t != 0 ? t : 0, juce::jmax (H - 12, 0));
    titleLabel.setBounds (10, 0, juce::jmax (c - t - 20, 0), h <= 0 ? 0 : H);
    viewport.setBounds (0, H, w, h - H);
    centreEditor();
}

// The holder grows to the larger of editor and view on each axis, so a small editor is centred and
// a large one scrolls. A 600 by 200 editor in a 400 by 256 view gives a 600 by 256 holder with the
// editor at (0, 28). Moving the editor calls back here through the holder; the repetition ends
// once the bounds stop changing.
void EmbeddedPluginEditorOverlay::centreEditor()
{
    if (editor == nullptr)
        return;

    const auto ew = juce::jmax (editor->getWidth(), 1), eh = juce::jmax (editor->getHeight(), 1);
    const auto area = viewport.getViewWidth() > 0 ? juce::Rectangle<int> (viewport.getViewWidth(), viewport.getViewHeight())
                                                  : juce::Rectangle<int> (viewport.getWidth(), viewport.getHeight());
    const auto holderWidth = juce::jmax (ew, area.getWidth()), holderHeight = juce::jmax (eh, area.getHeight());
    if (holder.getWidth() != holderWidth || holder.getHeight() != holderHeight)
        holder.setSize (holderWidth, holderHeight);
    editor->setBounds ((holder.getWidth() - ew) / 2, (holder.getHeight() - eh) / 2, ew, eh);
}

// Only the title has a help entry here; elsewhere the empty target is returned.
help::HelpTarget EmbeddedPluginEditorOverlay::helpTargetAt (juce::Point<int> position)
{
    if (titleLabel.getBounds().contains (position))
        return { "plugin-editor.title", titleLabel.getBounds() };
    return {};
}
} // namespace tulo
