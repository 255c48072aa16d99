#pragma once

#include "ProductListService.h"
#include "StoreIconCache.h"

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The store panel laid over the whole editor: the catalogue's products, each with a button
    that hands its link to the owner, and a close control. Escape closes. Message thread. */
class StorePanelComponent : public juce::Component
{
public:
    explicit StorePanelComponent (StoreIconCache& iconCache);
    ~StorePanelComponent() override;

    /** Asked to open the panel again (handed the origin code and the anchor, or none). */
    std::function<void (int origin, juce::Component* anchor)> onOpen;
    /** A product's link, unchecked: the owner decides whether it may be opened. */
    std::function<void (const juce::String& address)> onLink;
    std::function<void()> onClose;

    void setProducts (const std::vector<vyr::store_list::ProductRecord>& products);

    /** The editor's size, from which the panel places its card. */
    void layout (int editorWidth, int editorHeight);

    /** The first control that keyboard focus should go to, or none. */
    juce::Component* defaultFocusTarget();

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    int getProductCount() const noexcept { return static_cast<int> (productButtons.size()); }
    juce::TextButton& getProductButton (int index) { return *productButtons[static_cast<size_t> (index)]; }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    StoreIconCache& icons;
    std::vector<vyr::store_list::ProductRecord> shownProducts;
    std::vector<std::unique_ptr<juce::TextButton>> productButtons;
    juce::Label titleLabel;
    juce::TextButton closeButton { "Close" };
    juce::Rectangle<int> card;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StorePanelComponent)
};
} // namespace tulo
