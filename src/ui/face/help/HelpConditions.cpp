/*
 * Answers yes-or-no questions about a HelpContext by comparing its plain fields with fixed
 * numbers. The numbers are those listed beside the fields of HelpContext, so renumbering a menu,
 * mode or screen there means changing the tests here as well. Several tests can hold at once,
 * because menu, performance mode, bank mode and song state are separate fields. None of them looks
 * at the available flag.
 */
#include "ui/face/help/HelpConditions.h"

namespace tulo::help
{
bool setupMenuOpen (const HelpContext& c) { return c.openMenu == 1; }
bool diskMenuOpen (const HelpContext& c) { return c.openMenu == 2; }
bool midiMenuOpen (const HelpContext& c) { return c.openMenu == 3; }
bool sampleMenuOpen (const HelpContext& c) { return c.openMenu == 4; }
bool anyMenuOpen (const HelpContext& c) { return c.openMenu != 0; }
// The fader modes count as active too: performanceMode 2 with no menu open gives true.
bool menuOrScreenActive (const HelpContext& c) { return c.openMenu != 0 || c.performanceMode != 0; }
// Exact opposite of menuOrScreenActive, so it needs performanceMode 0 and not merely a closed
// menu.
bool homeScreenIdle (const HelpContext& c) { return c.openMenu == 0 && c.performanceMode == 0; }
bool noFaderMode (const HelpContext& c) { return c.performanceMode == 0; }
bool tuneMode (const HelpContext& c) { return c.performanceMode == 1; }
bool mixMode (const HelpContext& c) { return c.performanceMode == 2; }
bool panMode (const HelpContext& c) { return c.performanceMode == 3; }
bool truncateScreen (const HelpContext& c) { return c.performanceMode == 4; }
bool channelAssignScreen (const HelpContext& c) { return c.performanceMode == 5; }
bool envelopeScreen (const HelpContext& c) { return c.performanceMode == 6; }
bool filtersScreen (const HelpContext& c) { return c.performanceMode == 7; }
bool masterFxScreen (const HelpContext& c) { return c.performanceMode == 8; }
bool perPadFxScreen (const HelpContext& c) { return c.performanceMode == 9; }
// Covers both effect screens, so it overlaps masterFxScreen and perPadFxScreen.
bool effectChainScreen (const HelpContext& c) { return c.performanceMode == 8 || c.performanceMode == 9; }
bool samplingScreen (const HelpContext& c) { return c.performanceMode == 10; }
bool quantizeScreen (const HelpContext& c) { return c.performanceMode == 11; }
bool segmentLengthScreen (const HelpContext& c) { return c.performanceMode == 12; }
bool timeSignatureScreen (const HelpContext& c) { return c.performanceMode == 13; }
bool swingScreen (const HelpContext& c) { return c.performanceMode == 14; }
bool countInScreen (const HelpContext& c) { return c.performanceMode == 15; }
// The range skips 8, the master effects, and picks up 9, the effects of one pad: 7 and 9 pass, 8
// and 10 do not.
bool padSetupScreen (const HelpContext& c) { return (c.performanceMode >= 4 && c.performanceMode <= 7) || c.performanceMode == 9; }
// Both ends are included, 11 to 15; the sampling screen at 10 stays out.
bool valueScreen (const HelpContext& c) { return c.performanceMode >= 11 && c.performanceMode <= 15; }
// Any non-zero bank mode is enough here; the kind of multi mode makes no difference.
bool multiTuneMode (const HelpContext& c) { return c.performanceMode == 1 && c.multiMode != 0; }
bool multiMixMode (const HelpContext& c) { return c.performanceMode == 2 && c.multiMode != 0; }
bool multiPanMode (const HelpContext& c) { return c.performanceMode == 3 && c.multiMode != 0; }
// Looks at the bank alone, so it can hold on any screen and with any menu open.
bool bankMultiPitch (const HelpContext& c) { return c.multiMode == 1; }
bool bankMultiLevel (const HelpContext& c) { return c.multiMode == 2; }
bool bankMultiChop (const HelpContext& c) { return c.multiMode == 3; }
bool bankInMultiMode (const HelpContext& c) { return c.multiMode != 0; }
bool songModeActive (const HelpContext& c) { return c.songMode == 1; }
bool inSongEdit (const HelpContext& c) { return c.songEditOpen; }
// Whenever this holds, songModeActive and inSongEdit hold as well.
bool songEditInSongMode (const HelpContext& c) { return c.songMode == 1 && c.songEditOpen; }
bool recordingActive (const HelpContext& c) { return c.recording; }
bool noViewOpen (const HelpContext& c) { return c.activeView == 0; }
} // namespace tulo::help
