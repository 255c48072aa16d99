#pragma once

#include "ui/dialogs/ConfirmDialog.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** Asks whether a pad dragged onto another is copied there or the two are swapped: a modal
    panel of the confirm dialog's kind. Return copies; Escape and the backdrop close without a
    choice. Message thread. */
class CopySwapPadDialog final : public juce::Component
{
public:
    using OutlineButton = ConfirmDialog::OutlineButton;

    CopySwapPadDialog();

    /** The choices and the close; unlike the confirm dialog's, they stay set after a close. */
    std::function<void()> onCopy;
    std::function<void()> onSwap;
    std::function<void()> onClosed;

    void show (const juce::String& fromLabel, const juce::String& toLabel);
    void chooseCopy();
    void chooseSwap();
    void dismiss();

    const juce::String& getMessage() const noexcept { return message; }
    OutlineButton& getCopyButton() noexcept { return copyButton; }
    OutlineButton& getSwapButton() noexcept { return swapButton; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void close (std::function<void()> choice);

    SectionTitle title { "Copy/Swap" };
    juce::String message;
    OutlineButton copyButton { "Copy", 0xfffdcb6e };
    OutlineButton swapButton { "Swap", 0xff0984e3 };
    juce::Rectangle<int> boxBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopySwapPadDialog)
};
} // namespace tulo
