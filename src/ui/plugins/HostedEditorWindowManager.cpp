/*
 * Opens one desktop window per key and keeps it as an entry in a list. Opening resolves the key to
 * a plug-in, lets another view give up the editor, builds the window and registers this manager as
 * a release listener. Closing goes through removeEntries, whether it starts with the close button,
 * a release notice, the timer or the owner, so unregistering and the timer stay in step with the
 * list. The timer resolves the stored keys again to notice replaced plug-ins and changed
 * latencies.
 */
#include "ui/plugins/HostedEditorWindowManager.h"

#include "ui/plugins/HostedLatencyTitle.h"

#include <algorithm>

namespace tulo
{
namespace
{
    /** A framework document window holding a hosted plug-in's editor. */
    class HostedPluginWindow : public juce::DocumentWindow
    {
    public:
        /** Adds the frame and the content border to the limits of the editor inside, on top
            of the window's own limits; the framework of this version has no such wrapper. */
        class DecoratorConstrainer : public juce::ComponentBoundsConstrainer
        {
        public:
            static constexpr int minimumWidth = 160, minimumHeight = 100, maximumSize = 16384;

            explicit DecoratorConstrainer (HostedPluginWindow& owner) : window (owner)
            {
                // The maximum is given outright, so growth of a resizable editor without a
                // constrainer of its own is bounded by 16384 rather than by the framework's
                // defaults.
                setSizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
            }

            // Asked afresh on every check, as the content is missing until setContentOwned and
            // again after clearContentComponent. Null then, and also when the editor has no
            // constrainer, which leaves the window's own limits alone in force.
            juce::ComponentBoundsConstrainer* getWrappedConstrainer() const
            {
                if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent()))
                    return editor->getConstrainer();
                return nullptr;
            }

            // The space between the outer window bounds and the editor on each side. A title bar
            // of 30 and a content border of 1 give 31 at the top.
            juce::BorderSize<int> getAdditionalBorder() const
            {
                juce::BorderSize<int> frame;
                // Without a native peer, or while the peer does not know its frame size yet, the
                // frame counts as zero and only the content border remains.
                if (auto* peer = window.getPeer())
                    if (const auto size = peer->getFrameSizeIfPresent())
                        frame = *size;
                const auto content = window.getContentComponentBorder();
                return { frame.getTop() + content.getTop(), frame.getLeft() + content.getLeft(),
                         frame.getBottom() + content.getBottom(), frame.getRight() + content.getRight() };
            }

            // The editor's limits apply to its own size, so the border is taken off, the editor's
            // constrainer decides, and the border is put back. With borders of 30 at the top and 1
            // elsewhere, a request of 402 x 331 is checked as 400 x 300; if the editor insists on
            // a width of 500, the window becomes 502 x 331.
            void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                              bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override
            {
                if (auto* wrapped = getWrappedConstrainer())
                {
                    const auto border = getAdditionalBorder();
                    const auto requested = bounds;
                    auto inner = border.subtractedFrom (bounds);
                    wrapped->checkBounds (inner, border.subtractedFrom (previous), limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
                    // The inner check may also move the rectangle, so the requested top left
                    // corner is restored and only the size is taken over.
                    bounds = border.addedTo (inner).withPosition (requested.getPosition());

                    // Keep the edge that is not dragged where it was.
                    if (stretchingTop && ! stretchingBottom)
                        bounds = bounds.withBottomY (previous.getBottom());
                    // withRightX moves the rectangle without resizing it. Dragging the left edge
                    // with the right one at 600 and a corrected width of 502 puts the left edge at
                    // 98; without this the window would creep sideways once the editor refuses to
                    // shrink.
                    if (stretchingLeft && ! stretchingRight)
                        bounds = bounds.withRightX (previous.getRight());
                }
                // Runs last and on the outer bounds, so 160 x 100 holds as the smallest window
                // even around a smaller editor.
                juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
            }

        private:
            HostedPluginWindow& window;
        };

        // Builds the window and shows it at once. The constrainer receives a window still under
        // construction, which works because it only stores the reference. If no editor results,
        // the constructor returns early with usable still false, and createWindow drops the
        // window.
        HostedPluginWindow (juce::AudioProcessor& instance, const juce::String& formatName, const juce::String& title, std::function<void()> closeRequested)
            : juce::DocumentWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
              onCloseRequested (std::move (closeRequested)),
              constrainer (*this)
        {
            setUsingNativeTitleBar (true);
            setAlwaysOnTop (true);

            auto editor = makeEditor (instance);
            if (editor == nullptr)
                return;

            usable = true;
            // Has to be read before release() empties the pointer. Audio Units count as resizable
            // whatever their editor reports.
            const auto resizable = editor->isResizable() || formatName.equalsIgnoreCase ("AudioUnit");
            // The window owns the editor from here on and, through the second argument, takes its
            // size from it; centreWithSize below relies on that size.
            setContentOwned (editor.release(), true);
            setResizable (resizable, false);
            setConstrainer (&constrainer);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        ~HostedPluginWindow() override
        {
            // The editor goes before the window and its constrainer; its instance forgets it
            // first.
            if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
                editor->processor.editorBeingDeleted (editor);
            // Deletes the editor while the window and constrainer are still whole. The notice
            // before it also clears the instance's active editor, without which openForKey would
            // refuse to open this instance again.
            clearContentComponent();
            // The base class holds a plain pointer to the constrainer, a member that is destroyed
            // before the base class is.
            setConstrainer (nullptr);
        }

        void closeButtonPressed() override
        {
            // A copy: the callback deletes this window, and the stored one with it.
            if (auto callback = onCloseRequested)
                callback();
        }

        bool isUsable() const noexcept { return usable; }

    private:
        // Falls back to the framework's generic parameter editor both when the plug-in has no
        // editor and when it fails to create one.
        static std::unique_ptr<juce::AudioProcessorEditor> makeEditor (juce::AudioProcessor& instance)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor;
            if (instance.hasEditor())
                editor.reset (instance.createEditorIfNeeded());
            if (editor == nullptr)
                editor = std::make_unique<juce::GenericAudioProcessorEditor> (instance);
            return editor;
        }

        std::function<void()> onCloseRequested;
        bool usable = false;
        DecoratorConstrainer constrainer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginWindow)
    };

    // The one test for a plug-in that can be shown: null for a missing plug-in and for one that is
    // not ready. Opening and pruning both use it, so they agree on what counts as present.
    juce::AudioProcessor* instanceOf (IEditableHostedPlugin* plugin)
    {
        return plugin != nullptr && plugin->isInstanceReady() ? plugin->getPluginInstance() : nullptr;
    }
} // namespace

HostedEditorWindowManager::HostedEditorWindowManager (EffectResolver resolver)
    : effectResolver (std::move (resolver))
{
}

HostedEditorWindowManager::~HostedEditorWindowManager()
{
    // Done while the members are still alive, since closing unregisters from the plug-ins and
    // stops the timer.
    closeAll();
}

void HostedEditorWindowManager::openInstrumentEditor (int pad)
{
    openForKey (Key::instrument (pad), true);
}

void HostedEditorWindowManager::openEffectEditor (EffectChainTarget target, int index, juce::int64 instanceId)
{
    // The instance id is part of the key, so another effect put into the same slot does not match
    // the window of the earlier one.
    openForKey (Key::effect (target, index, instanceId), false);
}

void HostedEditorWindowManager::openForKey (const Key& key, bool showLatency)
{
    for (auto& entry : entries)
        if (entry.key == key)
        {
            entry.window->toFront (true);
            return;
        }

    auto* plugin = resolvePlugin (key);
    auto* instance = instanceOf (plugin);
    if (instance == nullptr)
        return;

    // Comes before the check for an active editor, so that a view closing in response has already
    // let go of it.
    if (onOpeningEditor)
        onOpeningEditor (*instance);
    // An editor some other view still owns would end up with two owners.
    if (instance->getActiveEditor() != nullptr || instanceOf (plugin) != instance)
        return;

    const auto name = instance->getName();
    // Read once, so the title and the latencyShown stored below start from the same value and the
    // timer does not miss a change between two reads.
    const auto latency = plugin->getLatencySamples();
    const auto title = showLatency ? name + latencySuffix (latency) : name;
    auto window = createWindow (*instance, plugin->getPluginFormatName(), title, [this, key]
                                { closeForKey (key); });
    if (window == nullptr)
        return;

    plugin->addReleaseListener (this);
    // The bare name is kept as baseTitle so that a later suffix replaces the old one instead of
    // being appended to it. The -1 is a filler for effect windows, whose titles are not updated.
    entries.push_back ({ key, std::move (window), instance, plugin, showLatency, name, showLatency ? latency : -1 });
    applyTimerRule();
}

std::unique_ptr<juce::DocumentWindow> HostedEditorWindowManager::createWindow (juce::AudioProcessor& instance, const juce::String& formatName, const juce::String& title,
                                                                               std::function<void()> onCloseRequested)
{
    auto window = std::make_unique<HostedPluginWindow> (instance, formatName, title, std::move (onCloseRequested));
    if (! window->isUsable())
        return nullptr;
    return window;
}

IEditableHostedPlugin* HostedEditorWindowManager::resolvePlugin (const Key& key) const
{
    // Without a resolver the result is null, which opens nothing and makes the next prune close a
    // window already open for such a key.
    if (key.kind == 1)
        return instrumentResolver ? instrumentResolver (key.pad) : nullptr;
    if (! effectResolver)
        return nullptr;
    return effectResolver (effectChainTarget::fromKind (key.target), key.index, key.instanceId);
}

juce::String HostedEditorWindowManager::latencySuffix (int latencySamples) const
{
    return pluginViews::latencyTitleSuffix (latencySamples, sampleRateProvider);
}

juce::DocumentWindow* HostedEditorWindowManager::getWindowFor (const Key& key) const
{
    for (const auto& entry : entries)
        if (entry.key == key)
            return entry.window.get();
    return nullptr;
}

void HostedEditorWindowManager::timerCallback()
{
    pruneClosedWindows();
}

void HostedEditorWindowManager::pruneClosedWindows()
{
    // An entry's instance is never null, so a null result for a missing or unready plug-in differs
    // from it and closes the window, just as a new instance does. Titles are handled afterwards,
    // for the survivors only.
    removeEntries ([this] (const Entry& entry)
                   { return instanceOf (resolvePlugin (entry.key)) != entry.instance; });

    for (auto& entry : entries)
    {
        if (! entry.showsLatency)
            continue;
        auto* plugin = resolvePlugin (entry.key);
        const auto latency = plugin != nullptr ? plugin->getLatencySamples() : 0;
        if (latency == entry.latencyShown)
            continue;
        entry.latencyShown = latency;
        entry.window->setName (entry.baseTitle + latencySuffix (latency));
    }
}

// The key may be the one captured in the close callback. It outlives the window because
// closeButtonPressed runs a copy of that callback.
void HostedEditorWindowManager::closeForKey (const Key& key)
{
    auto first = true;
    removeEntries ([&] (const Entry& entry)
                   {
                       const auto match = first && entry.key == key;
                       first = first && ! match;
                       return match; });
}

void HostedEditorWindowManager::closeForInstance (const juce::AudioProcessor& instance)
{
    removeEntries ([&] (const Entry& entry)
                   { return entry.instance == &instance; });
}

void HostedEditorWindowManager::closeAll()
{
    removeEntries ([] (const Entry&)
                   { return true; });
}

// Can end in removeReleaseListener on the very plug-in that is still sending this notice.
void HostedEditorWindowManager::hostedInstanceAboutToBeReleased (IEditableHostedPlugin&, juce::AudioPluginInstance& instance)
{
    // The instance is still alive here; its editors must go before it does.
    closeForInstance (instance);
}

// Works in three steps: move the matches out, settle the timer and listeners, delete the windows.
// Code that runs during a deletion and asks this manager finds a list that no longer holds them.
void HostedEditorWindowManager::removeEntries (const std::function<bool (const Entry&)>& shouldRemove)
{
    std::vector<Entry> removed;
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (shouldRemove (*it))
        {
            removed.push_back (std::move (*it));
            // erase returns the element after the removed one; advancing as well would skip it.
            it = entries.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (removed.empty())
        return;

    applyTimerRule();
    for (auto& entry : removed)
    {
        auto* plugin = entry.plugin.get();
        // One plug-in can be shown under several keys, and this manager must keep listening until
        // the last of them goes. A plug-in already destroyed reads as null through its weak
        // reference and needs no unregistering.
        const auto stillShown = std::any_of (entries.begin(), entries.end(), [plugin] (const Entry& other)
                                             { return other.plugin.get() == plugin; });
        if (plugin != nullptr && ! stillShown)
            plugin->removeReleaseListener (this);
    }
    // Deleted last: a window's close button arrives here and nothing touches it afterwards.
    removed.clear();
}

// Keeps the timer running exactly while there are entries. A running timer is not started again,
// as that would restart its interval with each window opened.
void HostedEditorWindowManager::applyTimerRule()
{
    if (! entries.empty() && ! isTimerRunning())
        startTimer (pruneIntervalMs);
    else if (entries.empty() && isTimerRunning())
        stopTimer();
}
} // namespace tulo
