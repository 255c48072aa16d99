#pragma once

#include "midi/ControlRegistration.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/midi/AssignableHotspots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The sidebar beside the machine face that opens the ten editor views: a tall picture with a
    lit button over the active or hovered entry and each entry's name written above it, or,
    when the window is narrow, a strip of outlined cells. A click, a keyboard or screen-reader press on an entry's invisible proxy, or
    a MIDI control assigned to the entry all run onOpenEditor. Message thread only. */
class EditorLauncherComponent : public juce::Component, public help::HelpTargetProvider, private juce::Timer
{
public:
    enum class Editor
    {
        sequencer = 0,
        pianoRoll,
        waveformEditor,
        songTimeline,
        songTracker,
        turntable,
        effects,
        plugins,
        library,
        mixer
    };

    static constexpr int numEntries = 10;
    static constexpr int sidebarLayout = 0;
    static constexpr int stripLayout = 1;
    static constexpr int glowTickMs = 16;

    /** An invisible focusable button over one entry, so the keyboard and screen readers reach
        the entries; the launcher handles the mouse itself. */
    class AccessProxy : public juce::Button
    {
    public:
        AccessProxy (EditorLauncherComponent& owner, Editor entry);

    private:
        void clicked() override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        EditorLauncherComponent& owner;
        Editor entry;
    };

    EditorLauncherComponent();
    ~EditorLauncherComponent() override;

    /** The entry's label, help id and machine view index; empty texts and 0 outside 0..9. */
    static juce::String entryLabel (int entry);
    static int viewIndexForEntry (int entry);
    static juce::String helpIdForEntry (int entry);
    /** The parameter key of the entry's stable-identity control under instance id "app". */
    static juce::String assignKeyForEntry (int entry);
    /** The entries left to right in the strip. */
    static const std::array<int, numEntries>& stripOrder();

    /** The sidebar picture as shown with the Library entry disabled: the Library button's
        pixels darkened by the plain picture's ratio at the Sequencer button, or by 0.447 when
        the plain picture is missing or of another size. */
    static juce::Image dimLibraryArt (const juce::Image& fullPicture, const juce::Image& plainPicture);

    void setEntryEnabled (int entry, bool shouldBeEnabled);
    bool isEntryEnabled (int entry) const;
    int enabledEntryCount() const;
    void setTurntableLit (bool shouldBeLit);
    /** Whether the entry's view is shown as open (lit). */
    bool isEntryLit (int entry) const;

    /** Set before the bounds: 0 sidebar, 1 strip. */
    void setLayoutMode (int mode);
    int getLayoutMode() const noexcept { return layoutMode; }
    /** Sidebar only: the bands of the labels above the buttons take clicks too. */
    void setShowLabels (bool shouldShowLabels);

    void setControlRegistry (ControlRegistry* newRegistry);
    void setMidiAssignController (MidiAssignController* controller);

    juce::Rectangle<int> buttonRectFor (int entry) const;
    /** Where the sidebar writes an entry's name, and the type it writes it in; empty in the strip. */
    juce::Rectangle<int> labelRectFor (int entry) const;
    juce::Font labelFont() const;
    juce::Rectangle<int> bandRectFor (int entry) const;
    float glowFor (int entry) const;
    AccessProxy& proxyFor (int entry);
    /** The full-size picture the sidebar shows: the shared art, or with the Library disabled a
        copy made on each call with its button darkened. */
    juce::Image sidebarPicture() const;
    bool isGlowAnimating() const { return isTimerRunning(); }

    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    std::function<void (Editor)> onOpenEditor;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void timerCallback() override;

private:
    int entryAt (juce::Point<int> point) const;
    void open (int entry);
    void layoutSidebar();
    void layoutStrip();
    void placeProxies();
    void paintSidebarLabels (juce::Graphics& g);
    void paintStrip (juce::Graphics& g);
    const juce::Image& stripIcon (int entry);
    void renderSidebarPicture();
    juce::Image drawnSidebar (int width, int height) const;
    static int sequencerBottom (const juce::Image& full);
    static juce::Image plainSidebarDownTo (int rows);
    static void dimLibraryButtonInto (juce::Image& target, juce::Point<int> origin, const juce::Image& full, const juce::Image& plain);
    std::vector<ControlDescriptor> buildAssignDescriptors();
    void buildAssignHotspots();

    juce::Image decodedSidebar, litButton;
    // With the Library disabled only its darkened button is kept beside the shared art: a
    // whole darkened copy would hold a second sidebar's worth of memory.
    static constexpr int dimmedMargin = 48;
    juce::Image dimmedLibraryButton;
    juce::Rectangle<int> dimmedLibraryArea;
    ui::ScaledImageCache sidebarImage; // the sidebar at the pixels it is drawn at
    std::array<juce::Image, numEntries> stripIcons;

    int layoutMode = sidebarLayout;
    bool showLabels = false;
    std::array<bool, numEntries> enabled {};
    std::array<bool, numEntries> lit {};
    std::array<juce::Rectangle<int>, numEntries> buttonRect, bandRect;
    int hovered = -1;
    std::array<float, numEntries> hoverGlow {};
    std::vector<std::unique_ptr<AccessProxy>> proxies;

    // Declared last, so they go first: the registered callbacks point into this launcher.
    ControlRegistry* registry = nullptr;
    ControlRegistration registration;
    AssignableHotspots hotspots;
    bool hotspotsBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorLauncherComponent)
};
} // namespace tulo
