#pragma once

#include "KelmLookAndFeel.h"
#include "UrlOpener.h"
#include "services/news/NewsService.h"

#include <functional>
#include <memory>
#include <vector>

namespace vyr::ui
{
/** The news list laid over the machine area: one row per item of the client, marked read while
    shown, following new items while open (polled every 250 ms). Message thread. */
class NewsOverlay : public juce::Component, public juce::Timer
{
public:
    /** One news item: date, title, summary and, when the item has a link, "Read more". */
    class Row : public juce::Component
    {
    public:
        Row (const news::NewsItem& item, int readMoreFocusOrder, std::function<void()> onReadMore);

        bool hasLink() const noexcept { return readMoreButton != nullptr; }
        juce::TextButton* getReadMoreButton() const noexcept { return readMoreButton.get(); }
        const juce::Label& getTitleLabel() const noexcept { return titleLabel; }

        void resized() override;

    private:
        juce::Label dateLabel, titleLabel, summaryLabel;
        std::unique_ptr<juce::TextButton> readMoreButton;
    };

    /** A viewport that reports every change of its visible area. */
    class ListViewport : public juce::Viewport
    {
    public:
        std::function<void()> onVisibleAreaChanged;

        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onVisibleAreaChanged)
                onVisibleAreaChanged();
        }
    };

    NewsOverlay (news::NewsService& client, std::function<void()> onClose);
    ~NewsOverlay() override;

    /** Opens an item's link, only ever a safe https one; the browser by default. */
    tulo::UrlOpener openLink = tulo::openInDefaultBrowser;

    /** Recreates the rows from the client's items. */
    void rebuild();
    void enableFocusRing();

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    const juce::Label& getStatusLabel() const noexcept { return statusLabel; }
    const std::vector<std::unique_ptr<Row>>& getRows() const noexcept { return rows; }
    ListViewport& getListViewport() noexcept { return listViewport; }
    juce::Component& getContent() noexcept { return content; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;
    void timerCallback() override;

private:
    void close();
    void layoutRows();

    KelmLookAndFeel lookAndFeel;
    news::NewsService& client;
    std::function<void()> onClose;
    juce::uint64 lastRevision = 0;
    bool showFocusRing = false;

    juce::Label titleLabel;
    juce::TextButton closeButton { "Close" };
    juce::Label statusLabel;
    juce::Component content;
    ListViewport listViewport;
    std::vector<std::unique_ptr<Row>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsOverlay)
};
} // namespace vyr::ui
