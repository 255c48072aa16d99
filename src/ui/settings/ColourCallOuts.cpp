#include "ui/settings/ColourCallOuts.h"

namespace tulo
{
namespace
{
    /** A call-out on the desktop that owns what it shows. */
    struct OwningCallOutBox final : juce::CallOutBox
    {
        OwningCallOutBox (std::unique_ptr<juce::Component> shown, juce::Rectangle<int> area) : juce::CallOutBox (*shown, area, nullptr), content (std::move (shown)) {}

        std::unique_ptr<juce::Component> content;
    };

    template <typename Pointer>
    void dropClosed (juce::Array<Pointer>& pointers)
    {
        pointers.removeIf ([] (const Pointer& p)
                           { return p == nullptr; });
    }
} // namespace

ColourCallOuts::ColourCallOuts (juce::ChangeListener& changeListener) : listener (changeListener) {}

ColourCallOuts::~ColourCallOuts() { dismissAll(); }

void ColourCallOuts::open (const juce::String& name, juce::Colour colour, juce::Component& anchor)
{
    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace);
    selector->setName (name);
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->setSize (300, 320);
    selector->addChangeListener (&listener);
    dropClosed (selectors);
    selectors.add (selector.get());

    // Heap-made and deleted on dismissal, so that an open one can also be deleted with its owner.
    auto* box = new OwningCallOutBox (std::move (selector), anchor.getScreenBounds());
    box->setVisible (true);
    box->enterModalState (true, nullptr, true);
    dropClosed (callOuts);
    callOuts.add (box);
}

juce::ColourSelector* ColourCallOuts::find (const juce::String& name) const
{
    for (int i = selectors.size(); --i >= 0;)
        if (auto* selector = selectors[i].getComponent(); selector != nullptr && selector->getName() == name)
            return selector;
    return nullptr;
}

void ColourCallOuts::dismissAll()
{
    // An open selector still names the listener.
    for (auto& selector : selectors)
        if (auto* open = selector.getComponent())
            open->removeChangeListener (&listener);
    selectors.clear();
    // Each call-out deletes itself when dismissed; one still open goes now.
    for (auto& callOut : callOuts)
        if (auto* box = callOut.getComponent())
            delete box;
    callOuts.clear();
}
} // namespace tulo
