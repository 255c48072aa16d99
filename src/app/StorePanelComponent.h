#pragma once

#include "DialogButtonLookAndFeel.h"

#include "services/store/StoreIconCache.h"
#include "services/store/StoreViewModel.h"

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** Where the owner lays the store out: the editor's area. */
struct StoreLayout
{
    juce::Rectangle<int> area;

    bool operator== (const StoreLayout& other) const { return area == other.area; }
    bool operator!= (const StoreLayout& other) const { return ! (*this == other); }
};

/** The store laid over the whole editor: the editor dimmed, and a centred panel at most 560
    wide with the title, a Close button and the catalogue's sections of product cards in a
    scrolling list, or, without any card, the notice that says why there is none. Escape, Close or a press on the dimmed area close it through `onClose`; a
    card with a link hands it to `onOpenLink`. Tab moves through the cards, and the card in
    focus is ringed and scrolled into view. Message thread. */
class StorePanelComponent : public juce::Component, public juce::FocusChangeListener
{
public:
    /** One product card: the icon, the name with a kind badge, two lines of description, and
        the price and platform in the bottom row. */
    class CardButton : public juce::Button
    {
    public:
        static constexpr int height = 112;

        CardButton (const StoreCard& card, StoreIconCache* iconCache);

        const StoreCard& getCard() const noexcept { return card; }

        /** The outline's colour in this state: the accent only on a linked card under the
            pointer. */
        juce::Colour outlineColour (bool highlighted, bool down) const;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        void paintFallbackIcon (juce::Graphics&, juce::Rectangle<float> box) const;

        StoreCard card;
        StoreIconCache* iconCache;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardButton)
    };

    /** The scrolled list: the catalogue heading, the section headings and the cards. */
    class Content : public juce::Component
    {
    public:
        explicit Content (StorePanelComponent& owner) : panel (owner) {}
        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;

    private:
        StorePanelComponent& panel;
    };

    static constexpr int maxPanelWidth = 560;
    static constexpr int headerHeight = 52;

    /** The cache may be null: the cards then draw their built-in icons. */
    explicit StorePanelComponent (StoreIconCache* iconCache);
    ~StorePanelComponent() override;

    /** Asked to open the panel again (handed the origin code and the anchor, or none). */
    std::function<void (int origin, juce::Component* anchor)> onOpen;
    /** A card's link, unchecked: the owner opens it only when `isSafeStoreLink` passes it. */
    std::function<void (const juce::String& link)> onOpenLink;
    std::function<void()> onClose;

    /** Shows the state; the cards are rebuilt only when it changed, and a card in focus hands
        focus to the card at its place (the last one when the list got shorter). */
    void setState (const StoreState& newState);
    void setLayout (const StoreLayout& newLayout);

    /** The first control in focus order that can take focus: the first card, else Close. */
    juce::Component* defaultFocusTarget();
    /** Focuses the default target, or the panel itself, when the panel is showing. */
    void grabInitialFocus();

    int contentHeight() const;
    /** The centred panel in the panel's own coordinates. */
    juce::Rectangle<int> panelBounds() const;

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getCatalogueHeading() noexcept { return catalogueHeading; }
    /** Why the store is empty; shown in place of the list while there is no section. */
    juce::Label& getEmptyNotice() noexcept { return emptyNotice; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    Content& getContent() noexcept { return *content; }
    int getCardCount() const noexcept { return static_cast<int> (cards.size()); }
    CardButton& getCard (int index) { return *cards[static_cast<size_t> (index)]; }
    int getSectionHeadingCount() const noexcept { return static_cast<int> (sectionHeadings.size()); }
    juce::Label& getSectionHeading (int index) { return *sectionHeadings[static_cast<size_t> (index)]; }
    bool isKeyboardNavigation() const noexcept { return keyboardNavigation; }
    const StoreLayout& getLayout() const noexcept { return layout; }

    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

private:
    void rebuildCards();
    void layoutContent (int width);
    int focusedCardIndex() const;

    DialogButtonLookAndFeel lookAndFeel;
    StoreIconCache* iconCache;
    StoreState state;
    bool hasState = false;
    StoreLayout layout;
    bool keyboardNavigation = false;
    juce::Rectangle<int> headerArea;

    juce::Label titleLabel;
    juce::TextButton closeButton { "Close" };
    juce::Viewport viewport;
    std::unique_ptr<Content> content;
    juce::Label catalogueHeading;
    juce::Label emptyNotice;
    std::vector<std::unique_ptr<juce::Label>> sectionHeadings;
    std::vector<std::unique_ptr<CardButton>> cards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StorePanelComponent)
};
} // namespace tulo
