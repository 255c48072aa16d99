#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace tulo
{
struct MasterControlTransportServices;

/** The master control's home screen: the segment or song and the tempo on line 0, the song's
    time on line 2 and the position bar on line 3, which the face's song-follow timer keeps
    moving; the project tempo it follows; and its keys: Left and Right step the segment or
    song, two typed digits choose one, and a 0 or 1 waits for its release, as it mutes or
    solos the pad pressed while it is held. Message thread. */
class MasterControlHomeScreen final : public juce::ValueTree::Listener
{
public:
    MasterControlHomeScreen (const MasterControlPageContext& context, const MasterControlTransportServices& services);
    ~MasterControlHomeScreen() override;

    /** The idle screen: the screen mode with its segment or song, and the tempo. */
    void show();
    /** Line 2: the song's total time, or elapsed and total while it plays, right-aligned;
        blank outside song mode. Repaints only on a change. */
    void drawSongTimeLine();
    /** Line 3: the played share of the segment's bars or of the song's steps as a pixel
        row, with the count-in beats in column 0 while recording waits. Repaints only on a
        change. */
    void drawPositionBar();
    /** " = " and the tempo from column 11 of line 0: 9 characters, blanks after it. */
    juce::String homeTempoField() const;

    /** Follows the project's `metadata` node: its `bpm` becomes the screen's tempo, now and
        at every change (an undo too). */
    void watchProjectMetadata (juce::ValueTree metadata);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Left or Right steps the segment or song; Enter only drops a half-typed number. */
    void handleNavKey (int key);
    void handleDigit (int digit);
    void enterNumberDigit (int digit);
    /** The held 0 or 1 was released: true when it was the held one, which is then let go. */
    bool releaseHeldDigit (int digit);
    /** A half-typed number or a held digit goes and the home screen is drawn again. */
    void dropNumberEntry();
    /** The same, whatever was typed: a held digit was used on a pad. */
    void clearNumberEntry();
    /** A first digit typed and the second awaited. */
    bool hasTypedNumber() const noexcept { return numberEntryActive || numberDigitCount > 0; }
    /** The keypad 0 or 1 held and not yet typed; -1 when none. */
    int getHeldDigit() const noexcept { return heldDigit; }

private:
    void followProjectTempo();
    void commitNumberEntry();
    void flushHeldDigit();
    void syncScreenModeWithModels();

    MasterControlScreen& screen;
    MasterControlLinks& links;
    const MasterControlTransportServices& services;
    juce::ValueTree watchedMetadata;
    bool numberEntryActive = false;
    std::array<int, 2> numberDigits {};
    int numberDigitCount = 0;
    int heldDigit = -1;
};
} // namespace tulo
