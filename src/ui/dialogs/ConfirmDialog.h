#pragma once

#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** Asks to confirm one action: a title, a message of up to three lines, a confirm button and
    "Cancel". The pattern of the machine's modal panels: a hidden child that its owner keeps
    sized to its whole area, a translucent backdrop that swallows clicks, a centred box, and
    the answer reported through callbacks the owner sets before each showing. Message thread. */
class ConfirmDialog final : public juce::Component
{
public:
    /** The outlined button of the panels; it never takes focus, so Return and Escape keep
        reaching the dialog. */
    class OutlineButton final : public juce::Button
    {
    public:
        OutlineButton (const juce::String& buttonText, juce::uint32 accent);

        juce::uint32 accentColour;

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    ConfirmDialog();

    /** Run when the user confirms; may be empty. Both callbacks are cleared by every close. */
    std::function<void()> onConfirm;
    /** Run after every close, confirmed or cancelled; may be empty. */
    std::function<void()> onClosed;

    void show (const juce::String& title, const juce::String& message, const juce::String& confirmText);
    void confirm();
    void cancel();

    const juce::String& getMessage() const noexcept { return message; }
    const SectionTitle& getTitle() const noexcept { return title; }
    OutlineButton& getConfirmButton() noexcept { return confirmButton; }
    OutlineButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    /** Takes both callbacks out, so that a callback may set new ones for a new showing. */
    void close (bool confirmed);

    SectionTitle title { "Confirm" };
    juce::String message;
    OutlineButton confirmButton;
    OutlineButton cancelButton;
    juce::Rectangle<int> boxBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};
} // namespace tulo
