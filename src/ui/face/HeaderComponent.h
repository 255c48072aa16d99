#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/ServiceMember.h"
#include "ui/face/ShadowCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The strip above the faceplate: the logotype and subtitle, settings, Store and help at the
    right, Menu or Views at the left, the sample-memory readout of the SP-1200 mode and, in the
    narrow layout, the song/segment switch with its two lamps. It holds no model state: the
    owner installs the callbacks and feeds the readout and the layout flags. Message thread. */
class HeaderComponent : public juce::Component, public help::HelpTargetProvider
{
public:
    class StoreButton : public juce::Button
    {
    public:
        StoreButton();

    private:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    class ViewsButton : public juce::Button
    {
    public:
        ViewsButton();

    private:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    class MenuButton : public juce::Button
    {
    public:
        MenuButton();

    private:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    static constexpr int meterWidth = 172;
    static constexpr int fractionSteps = 128;

    HeaderComponent();
    ~HeaderComponent() override;

    /** Shows the Menu button while a handler is set, unless narrow or in views mode. */
    void setMenuHandler (std::function<void()> handler);
    void setViewsMode (bool shouldUseViewsMode);
    void setNarrowLayout (bool shouldBeNarrow);
    /** The song lamp lit in song mode, the segment lamp otherwise. */
    void setSongModeLamps (bool song);
    /** Stores the readout with the fraction clamped to 0..1 in steps of 1/128; repaints only
        when something changed, so the owner may call it on every update. */
    void setRemReadout (const juce::String& text, juce::Colour colour, bool visible, float fraction);

    float getRemFraction() const noexcept { return remFraction; }
    const juce::String& getRemText() const noexcept { return remText; }
    bool isRemVisible() const noexcept { return remVisible; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }
    bool isViewsMode() const noexcept { return viewsMode; }
    /** Where the logotype starts in the current layout. */
    int logotypeX() const noexcept;
    /** The readout's meter box; empty when the readout group does not fit or is hidden. */
    juce::Rectangle<float> meterBox() const;

    /** The owner anchors pop-ups to these, enables Undo and Redo and binds the help model. */
    juce::Button& getSettingsButton() noexcept { return settingsButton; }
    juce::Button& getStoreButton() noexcept { return storeButton; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }
    juce::Button& getUndoButton() noexcept { return undoButton; }
    juce::Button& getRedoButton() noexcept { return redoButton; }
    juce::Button& getViewsButton() noexcept { return viewsButton; }
    juce::Button& getMenuButton() noexcept { return menuButton; }
    ButtonComponent& getSegSongButton() noexcept { return *segSongButton; }
    LedIndicatorComponent& getSegmentLamp() noexcept { return segLamp; }
    LedIndicatorComponent& getSongLamp() noexcept { return songLamp; }

    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // What the header's buttons call, one row each: Store (the window around the machine
    // sets it), Settings, Undo, Redo, Views and the narrow layout's SEG/SONG switch.
#define TULO_HEADER_SERVICES(X) \
    X (onStore, void()) \
    X (onSettings, void()) \
    X (onUndo, void()) \
    X (onRedo, void()) \
    X (onViews, void()) \
    X (onSegSong, void())

    TULO_HEADER_SERVICES (TULO_DECLARE_SERVICE)

    void forEachService (const ServiceVisitor& visit) const;

private:
    void updateVisibility();
    void relayout();
    float drawLogotype (juce::Graphics* g, float x, float scale) const;
    float drawSubtitle (juce::Graphics& g, float x) const;
    void drawReadout (juce::Graphics& g, float subtitleEnd) const;
    juce::Rectangle<float> meterBoxForAnchor() const;
    float readoutBadgeX (juce::Rectangle<float> meter) const;
    float subtitleEndX() const;

    juce::ImageButton settingsButton;
    StoreButton storeButton;
    help::HelpToggleButton helpButton;
    juce::ImageButton undoButton, redoButton;
    ViewsButton viewsButton;
    MenuButton menuButton;
    std::unique_ptr<ButtonComponent> segSongButton;
    LedIndicatorComponent segLamp, songLamp;

    // The textured strip at the pixels it is drawn at, filled again only for a new size,
    // scale or texture.
    ui::ShadowCache backing;
    const juce::ImagePixelData* backingTexture = nullptr;

    bool narrowLayout = false;
    bool viewsMode = false;
    std::function<void()> onMenu;
    juce::String remText;
    juce::Colour remColour { 0x00000000 };
    bool remVisible = false;
    float remFraction = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent)
};
} // namespace tulo
