#pragma once

#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The machine's one-line text prompt: a title, a field of up to 64 printable ASCII
    characters, "Rename" and "Cancel" and a close cross. Its owner picks the title and the
    starting text for each use; only a name that is not blank once trimmed is committed.
    Message thread. */
class RenamePadDialog final : public juce::Component
{
public:
    static constexpr int maximumLength = 64;

    RenamePadDialog();
    ~RenamePadDialog() override;

    /** Receives the trimmed name; neither callback is cleared by a close. */
    std::function<void (juce::String)> onCommit;
    std::function<void()> onClosed;

    /** An empty title shows "Rename"; the text is selected in the field, which takes focus. */
    void show (const juce::String& title, const juce::String& text);
    void commit();
    void dismiss();

    const SectionTitle& getTitle() const noexcept { return title; }
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::TextButton& getRenameButton() noexcept { return renameButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    bool isCloseHovered() const noexcept { return closeHovered; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void setCloseHovered (bool hovered);

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    SectionTitle title { "Rename Pad" };
    juce::TextEditor nameField;
    juce::TextButton renameButton { "Rename" };
    juce::TextButton cancelButton { "Cancel" };
    juce::Rectangle<int> boxBounds, closeBounds;
    bool closeHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenamePadDialog)
};
} // namespace tulo
