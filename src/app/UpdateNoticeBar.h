#pragma once

#include "KelmLookAndFeel.h"

#include <functional>

namespace vyr::ui
{
/** A one-line bar announcing a newer version, with an action button and a close button.
    Message thread. */
class UpdateNoticeBar : public juce::Component
{
public:
    /** The bar's own look: the framework's, unchanged. */
    class NoticeLookAndFeel : public KelmLookAndFeel
    {
    };

    UpdateNoticeBar (std::function<void()> onAction, std::function<void()> onDismiss);
    ~UpdateNoticeBar() override;

    /** Shows the message and the action button with the action text. */
    void setNotice (const juce::String& message, const juce::String& actionText);

    /** The close button's text, "x" (titled "Close") when empty. */
    void setCloseButtonText (const juce::String& text);

    /** The text's width in the bar's face, rounded up, plus 16; at least `minimumWidth`. */
    static int buttonWidthForText (const juce::Button& button, int minimumWidth);

    void enableFocusRing();

    juce::Label& getMessageLabel() noexcept { return messageLabel; }
    juce::TextButton& getActionButton() noexcept { return actionButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    NoticeLookAndFeel lookAndFeel;
    bool showFocusRing = false;
    std::function<void()> onAction, onDismiss;
    juce::Label messageLabel;
    juce::TextButton actionButton { "Download" };
    juce::TextButton closeButton { "x" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNoticeBar)
};
} // namespace vyr::ui
