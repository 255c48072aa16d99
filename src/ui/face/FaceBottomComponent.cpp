/*
 * Lays out and drives the lower panel of the face, wiring its keys to the host, the recorder and
 * callbacks set by the owners. A Rec/Edit press from the key or through the host runs
 * performRecEdit, while a timer polls the engine and the recorder to set the lamps, so the key
 * handlers leave the lamps alone. resized picks the narrow or the wide layout from the stored
 * flags, and paint recomputes the same columns to place its labels. The pad size reaches the
 * transport keys through buttonSize, which must be set before they are placed.
 */
#include "ui/face/FaceBottomComponent.h"

#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "midi/ControlAddress.h"
#include "processor/IFaceHost.h"
#include "state/IPadManager.h"
#include "ui/face/SelectorRowLayout.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    const juce::Colour labelColour (0xffcccccc);
    constexpr int inset = 16;
    constexpr int lampSize = 12;
    constexpr int modeColumnWidth = 30;

    // Centres a box across the column and within the strip of height room that starts at top. A 12
    // by 12 lamp in a 14 high strip at top 0 lands at y 1. A box larger than its space is not
    // shrunk but spills over both sides.
    juce::Rectangle<int> centredIn (juce::Rectangle<int> column, int top, int room, int width, int height)
    {
        return { column.getX() + (column.getWidth() - width) / 2, top + (room - height) / 2, width, height };
    }
} // namespace

FaceBottomComponent::FaceBottomComponent (const FaceServices& servicesToUse)
    : services (servicesToUse),
      bankSelector (servicesToUse.pads),
      padGrid (&servicesToUse.pads, &servicesToUse.sampleLoader, &servicesToUse.engine)
{
    setComponentID ("faceBottom");
    addAndMakeVisible (bankSelector);
    padGrid.setActivitySource (&services.engine);
    addAndMakeVisible (padGrid);

    tapRepeatButton.setComponentID ("button-tap-repeat");
    runStopButton.setComponentID ("button-run-stop");
    recEditButton.setComponentID ("button-rec-edit");
    // The callbacks are looked up at press time, so the owners can set them after construction; an
    // empty one is skipped.
    tapRepeatButton.onPress = [this]
    {
        if (onTapTempo)
            onTapTempo();
        if (onRepeatBegin)
            onRepeatBegin();
    };
    tapRepeatButton.onRelease = [this]
    {
        if (onRepeatEnd)
            onRepeatEnd();
    };
    // These two handlers capture the host alone, as they need nothing else from the panel.
    runStopButton.onPress = [&host = services.host]
    { host.toggleRunStop(); };
    runStopButton.onLongPress = [&host = services.host]
    { host.stopAll(); };
    recEditButton.onPress = [this]
    { performRecEdit(); };
    for (auto* button : { &tapRepeatButton, &runStopButton, &recEditButton })
        addAndMakeVisible (*button);

    // Every other input presses Rec/Edit through the processor, and sees the key flash.
    services.host.setRecEditHandlers (
        this,
        [this]
        {
            performRecEdit();
            recEditButton.flashPressed();
        },
        [this]
        { return isRecEditLit(); });

    runStopLamp.setComponentID ("led-run-stop");
    recEditLamp.setComponentID ("led-rec-edit");
    addAndMakeVisible (runStopLamp);
    addAndMakeVisible (recEditLamp);

    modeMirrorButton.setComponentID ("button-mode-mirror");
    modeMirrorButton.onPress = [this]
    {
        if (onModeMirror)
            onModeMirror();
    };
    // Added hidden; setNarrowLayout shows the mode button and its lamps.
    addChildComponent (modeMirrorButton);
    // Same order as the arguments of setModeMirrorLamps and the names in modeNames, since all
    // three are matched by index.
    static constexpr const char* mirrorIds[numMirrorLamps] { "led-mirror-tune", "led-mirror-mix", "led-mirror-pan", "led-mirror-multi" };
    for (size_t i = 0; i < mirrorLamps.size(); ++i)
    {
        mirrorLamps[i].setComponentID (mirrorIds[i]);
        addChildComponent (mirrorLamps[i]);
    }

    // The panel has no size yet; this gives the grid its eight columns before the first resized.
    applyWideGridMetrics();
    startTimer (lampIntervalMs);
}

FaceBottomComponent::~FaceBottomComponent()
{
    // The handlers given to the host capture this, so empty ones replace them before the members
    // are destroyed.
    services.host.setRecEditHandlers (this, {}, {});
    stopTimer();
}

//==============================================================================
void FaceBottomComponent::performRecEdit()
{
    // A true result means the press is used up. An override that is set but returns false still
    // lets the recorder toggle.
    if (onRecEditOverride && onRecEditOverride())
        return;
    auto& recorder = services.recorder;
    if (recorder.isRecording())
        recorder.stopRecording();
    else
        recorder.startRecording();
}

// Shared by the lamp poll and the host's handler, so a control surface shows the same state as the
// panel.
bool FaceBottomComponent::isRecEditLit() const
{
    return services.recorder.isRecording() || (isSongEditActive && isSongEditActive());
}

void FaceBottomComponent::timerCallback()
{
    // The lamps repaint only when their state changes, so an idle tick draws nothing.
    runStopLamp.setLit (services.engine.wasLastBlockPlaying());
    recEditLamp.setLit (isRecEditLit());
}

void FaceBottomComponent::setModeMirrorLamps (bool tune, bool mix, bool pan, bool multi)
{
    const std::array<bool, numMirrorLamps> states { tune, mix, pan, multi };
    for (size_t i = 0; i < mirrorLamps.size(); ++i)
        mirrorLamps[i].setLit (states[i]);
}

//==============================================================================
void FaceBottomComponent::setSampleLoadUI (ISampleLoadUI* ui)
{
    padGrid.setSampleLoadUI (ui);
}

void FaceBottomComponent::setPadContextActions (IPadContextActions* actions)
{
    padGrid.setPadContextActions (actions);
}

void FaceBottomComponent::setAnalysisController (PadAnalysisController* controller)
{
    padGrid.setAnalysisController (controller);
}

void FaceBottomComponent::forEachService (const ServiceVisitor& visit) const
{
    // The faceplate sets the repeat, mirror and lamp members, the machine view the tap. The
    // Rec/Edit override waits for the panel's song step editing: until then the key toggles
    // the recorder itself.
    visit ({ "onModeMirror", static_cast<bool> (onModeMirror) });
    visit ({ "onTapTempo", static_cast<bool> (onTapTempo) });
    visit ({ "onRepeatBegin", static_cast<bool> (onRepeatBegin) });
    visit ({ "onRepeatEnd", static_cast<bool> (onRepeatEnd) });
    visit ({ "onRecEditOverride", static_cast<bool> (onRecEditOverride), false });
    visit ({ "isSongEditActive", static_cast<bool> (isSongEditActive) });
}

void FaceBottomComponent::setAssignController (MidiAssignController* controller)
{
    padGrid.setAssignController (controller);
    bankSelector.setAssignController (controller);
    // The slot numbers 0, 1 and 2 follow the keys from left to right.
    tapRepeatButton.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::transport, 0));
    runStopButton.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::transport, 1));
    recEditButton.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::transport, 2));
}

//==============================================================================
void FaceBottomComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    // The flag must change before resized, because the transport width, the pad size and the label
    // metrics all read it.
    compactLayout = compact;
    bankSelector.setCompact (compact);
    resized();
    repaint();
}

void FaceBottomComponent::setNarrowLayout (bool narrow, int padSize, int extra)
{
    // The metrics are stored even when the mode stays the same, as the faceplate can pass a new
    // pad size while already narrow. Negative values count as 0.
    narrowPadSize = juce::jmax (0, padSize);
    narrowExtra = juce::jmax (0, extra);
    if (narrow != narrowLayout)
    {
        narrowLayout = narrow;
        bankSelector.setNarrow (narrow);
        modeMirrorButton.setVisible (narrow);
        for (auto& lamp : mirrorLamps)
            lamp.setVisible (narrow);
        // Drops the four-column grid that layoutNarrow installed and resets buttonSize.
        if (! narrow)
            applyWideGridMetrics();
    }
    // Runs on every call, since new metrics move the control row even without a change of mode;
    // the repaint moves the labels drawn by paint.
    resized();
    repaint();
}

// Chooses the eight-column grid and sets buttonSize, which layoutWide and paint then use for the
// keys beside it.
void FaceBottomComponent::applyWideGridMetrics()
{
    auto layout = defaultPadGridLayout();
    if (compactLayout)
    {
        // The width left between the bank selector and the transport section, 0 when those two use
        // it all up.
        const auto gridWidth = juce::jmax (0, getWidth() - juce::jmin (getWidth(), bankSelectorWidth) - transportBounds().getWidth());
        // An eighth of the grid's width less 32, minus 6 per pad, capped at 88. At a panel width
        // of 1053 the grid gets 1053 - 105 - 274 = 674, so a pad is 642 / 8 - 6 = 74.25, cut to
        // 74. The outer jmax stops a tiny panel from giving a negative size.
        buttonSize = juce::jmax (0, static_cast<int> (juce::jmin ((static_cast<float> (gridWidth) - 32.0f) * 0.125f - 6.0f, 88.0f)));
        layout.padSize = static_cast<float> (buttonSize);
        layout.top = 12.0f;
        layout.labelFontHeight = 18.4f;
        layout.labelGap = 4.0f;
    }
    else
    {
        buttonSize = 71;
    }
    layout.columns = 8;
    padGrid.setLayout (layout);
}

// In the compact layout the transport section takes a quarter of the width beyond 1053, up to 40:
// 1100 wide gives 47 / 4 = 11, and from 1213 on it stays at 40.
int FaceBottomComponent::transportExtra() const
{
    return compactLayout ? juce::jmin (juce::jmax (0, getWidth() - 1053) / 4, 40) : 0;
}

// Right-aligned section. The bank selector claims its width first, so on a very small panel the
// transport shrinks, down to 0, rather than overlap it.
juce::Rectangle<int> FaceBottomComponent::transportBounds() const
{
    const auto w = getWidth();
    const auto tw = juce::jmin (w - juce::jmin (w, bankSelectorWidth), transportWidth + transportExtra());
    return { w - tw, 0, tw, getHeight() };
}

std::array<juce::Rectangle<int>, 3> FaceBottomComponent::transportColumns() const
{
    if (narrowLayout)
        return narrowRow().columns;
    const auto inner = transportBounds().reduced (inset, 0);
    const auto width = juce::jmax (0, inner.getWidth());
    // Integer shares of 40 and 35 percent, with the last column taking what is left so that
    // rounding loses no pixel. A 274 wide section has 242 inside its insets, split into 96, 84 and
    // 62.
    const auto first = width * 40 / 100;
    const auto second = width * 35 / 100;
    const auto x = inner.getX();
    const auto h = getHeight();
    return { juce::Rectangle<int> { x, 0, first, h },
             juce::Rectangle<int> { x + first, 0, second, h },
             juce::Rectangle<int> { x + first + second, 0, width - first - second, h } };
}

void FaceBottomComponent::resized()
{
    // Narrow wins over compact when both flags are set.
    if (narrowLayout)
        layoutNarrow();
    else
        layoutWide();
}

void FaceBottomComponent::layoutWide()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto bankWidth = juce::jmin (w, bankSelectorWidth);
    bankSelector.setBounds (0, 0, bankWidth, h);
    const auto transport = transportBounds();
    // Must come before the key sizes below, which read the buttonSize it sets.
    applyWideGridMetrics();
    padGrid.setBounds (bankWidth, 0, juce::jmax (0, transport.getX() - bankWidth), h);

    // The strip above the keys that holds the lamps; limiting it to h keeps the room below it from
    // going negative.
    const auto band = juce::jmin (h, compactLayout ? 12 : 14);
    const auto room = juce::jmin (h - band, buttonSize);
    const auto columns = transportColumns();
    // The key stays square, so a column narrower than a pad shrinks it both ways.
    const auto tapSide = juce::jmin (columns[0].getWidth(), buttonSize);
    const auto runSide = juce::jmin (columns[1].getWidth(), buttonSize);
    tapRepeatButton.setBounds (centredIn (columns[0], band, room, tapSide, tapSide));
    runStopButton.setBounds (centredIn (columns[1], band, room, runSide, runSide));
    // Rec/Edit has a fixed size for each layout and does not follow the pads.
    recEditButton.setBounds (compactLayout ? centredIn (columns[2], band, room, 44, 42) : centredIn (columns[2], band, room, 33, 32));
    runStopLamp.setBounds (centredIn (columns[1], 0, band, lampSize, lampSize));
    recEditLamp.setBounds (centredIn (columns[2], 0, band, lampSize, lampSize));
}

// Splits the control row under the pads from left to right. It is computed afresh for
// layoutNarrow, transportColumns and paint, so keys, lamps and labels agree without a stored copy.
FaceBottomComponent::NarrowRow FaceBottomComponent::narrowRow() const
{
    NarrowRow row;
    const auto w = getWidth();
    // Below the extra height, two rows of pads and 22 for the space around them: pads of 80 with
    // an extra of 10 put the row at 192.
    row.top = narrowExtra + 2 * narrowPadSize + 22;
    const auto height = juce::jmax (0, getHeight() - row.top);
    auto rest = w;
    // Hands out at most what is left, so parts further right shrink to 0 on a thin panel instead
    // of running past its edge.
    auto take = [&rest] (int wanted)
    {
        const auto taken = juce::jlimit (0, rest, wanted);
        rest -= taken;
        return taken;
    };
    auto x = 0;
    const auto bankWidth = take (116);
    row.bank = { x, row.top, bankWidth, height };
    x += bankWidth + take (8);
    const auto modeWidth = take (168);
    row.modeGroup = { x, row.top, modeWidth, height };
    x += modeWidth + take (4);
    // At a width of 390 the bank, the mode group and the gaps use 116 + 8 + 168 + 4 = 296. The
    // remaining 94 gives a third of 31, and columns of 31, 31 and 32.
    const auto third = rest / 3;
    for (size_t i = 0; i < 2; ++i)
    {
        const auto width = take (third);
        row.columns[i] = { x, row.top, width, height };
        x += width;
    }
    // Takes the whole remainder, including the pixels lost in the division.
    row.columns[2] = { x, row.top, rest, height };
    return row;
}

void FaceBottomComponent::layoutNarrow()
{
    const auto w = getWidth();
    auto layout = defaultPadGridLayout();
    layout.padSize = static_cast<float> (narrowPadSize);
    layout.top = 10.0f;
    layout.labelFontHeight = 0.0f;
    layout.labelGap = 0.0f;
    layout.columns = 4;
    layout.rowGap = 12.0f;
    buttonSize = narrowPadSize;
    padGrid.setLayout (layout);
    // The 22 is 10 above the first row of pads plus the 12 between the two rows.
    padGrid.setBounds (0, 0, w, juce::jmax (0, 2 * narrowPadSize + 22));

    const auto row = narrowRow();
    bankSelector.setBounds (row.bank);
    // paint calls this with the same arguments, which keeps the drawn mode names in line with
    // these lamps.
    const auto selector = layoutSelectorRow (row.modeGroup.getPosition(), modeColumnWidth);
    modeMirrorButton.setBounds (selector.button);
    for (size_t i = 0; i < mirrorLamps.size(); ++i)
        mirrorLamps[i].setBounds (selector.lamps[i]);

    // At most 56, with 3 free on each side of the column: a column of 31 gives a key of 25.
    const auto side = juce::jmax (0, juce::jmin (56, row.columns[0].getWidth() - 6));
    // Measured from the row's top, the lamps span 5 to 17, a 56 key 20 to 76, and the labels start
    // at 80, so none of them overlap.
    const auto centreY = row.top + 48;
    tapRepeatButton.setBounds (juce::Rectangle<int> (side, side).withCentre ({ row.columns[0].getCentreX(), centreY }));
    runStopButton.setBounds (juce::Rectangle<int> (side, side).withCentre ({ row.columns[1].getCentreX(), centreY }));
    recEditButton.setBounds (row.columns[2].getX() + (row.columns[2].getWidth() - 44) / 2, row.top + 23, 44, 42);
    runStopLamp.setBounds (row.columns[1].getCentreX() - lampSize / 2, row.top + 5, lampSize, lampSize);
    recEditLamp.setBounds (row.columns[2].getCentreX() - lampSize / 2, row.top + 5, lampSize, lampSize);
}

//==============================================================================
void FaceBottomComponent::paint (juce::Graphics& g)
{
    // No background: the faceplate's texture shows through.
    g.setColour (labelColour);
    if (narrowLayout)
    {
        g.setFont (MachineAssets::europaFont (14.0f));
        const auto row = narrowRow();
        const auto selector = layoutSelectorRow (row.modeGroup.getPosition(), modeColumnWidth);
        for (size_t i = 0; i < selector.labels.size(); ++i)
            g.drawText (modeNames[static_cast<int> (i)], selector.labels[i], juce::Justification::centredTop, false);
        for (size_t i = 0; i < row.columns.size(); ++i)
        {
            const juce::Rectangle<int> box { row.columns[i].getX(), row.top + 80, row.columns[i].getWidth(), 20 };
            // One line, squeezed to no less than three quarters of its width, since a narrow
            // column can be slimmer than its label.
            g.drawFittedText (transportLabels[static_cast<int> (i)], box, juce::Justification::centredTop, 1, 0.75f);
        }
        return;
    }

    g.setFont (MachineAssets::europaFont (compactLayout ? 18.4f : 14.72f));
    const auto h = getHeight();
    const auto band = juce::jmin (h, compactLayout ? 12 : 14);
    // The labels start just under the keys: 14 + 71 + 6 = 91 in the normal layout when the panel
    // is tall enough. The strip and key height must match those in layoutWide.
    const auto top = band + juce::jmin (h - band, buttonSize) + (compactLayout ? 4 : 6);
    const auto columns = transportColumns();
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const juce::Rectangle<int> box { columns[i].getX(), top, columns[i].getWidth(), juce::jmax (0, h - top) };
        g.drawText (transportLabels[static_cast<int> (i)], box, juce::Justification::centredTop, false);
    }
}

help::HelpTarget FaceBottomComponent::helpTargetAt (juce::Point<int> position)
{
    return help::findChildHelpTarget (*this, position);
}
} // namespace tulo
