/*
 * Declares the predicates that table entries can name as their condition. Each has the signature
 * of HelpCondition, so its name can be placed directly in a HelpTopicEntry, and a null condition
 * stands for no test at all.
 */
#pragma once

#include "ui/face/help/HelpTopicEntry.h"

/** The states that choose between the entries of one help id. Each is a pure test of the
    context, safe on any thread. */
namespace tulo::help
{
// The four menu tests exclude one another, since each wants a different openMenu value, but they
// leave performanceMode open.
bool setupMenuOpen (const HelpContext& c);
bool diskMenuOpen (const HelpContext& c);
bool midiMenuOpen (const HelpContext& c);
bool sampleMenuOpen (const HelpContext& c);
bool anyMenuOpen (const HelpContext& c);
bool menuOrScreenActive (const HelpContext& c);
bool homeScreenIdle (const HelpContext& c);
bool noFaderMode (const HelpContext& c);
bool tuneMode (const HelpContext& c);
bool mixMode (const HelpContext& c);
bool panMode (const HelpContext& c);
bool truncateScreen (const HelpContext& c);
bool channelAssignScreen (const HelpContext& c);
bool envelopeScreen (const HelpContext& c);
bool filtersScreen (const HelpContext& c);
bool masterFxScreen (const HelpContext& c);
bool perPadFxScreen (const HelpContext& c);
bool effectChainScreen (const HelpContext& c);
bool samplingScreen (const HelpContext& c);
bool quantizeScreen (const HelpContext& c);
bool segmentLengthScreen (const HelpContext& c);
bool timeSignatureScreen (const HelpContext& c);
bool swingScreen (const HelpContext& c);
bool countInScreen (const HelpContext& c);
// A group test: it overlaps the single-screen tests above, so the order of entries matters when
// one id uses both kinds.
bool padSetupScreen (const HelpContext& c);
bool valueScreen (const HelpContext& c);
bool multiTuneMode (const HelpContext& c);
bool multiMixMode (const HelpContext& c);
bool multiPanMode (const HelpContext& c);
// These read the selected pad's bank, not the screen; the multiTuneMode family above combines the
// two.
bool bankMultiPitch (const HelpContext& c);
bool bankMultiLevel (const HelpContext& c);
bool bankMultiChop (const HelpContext& c);
bool bankInMultiMode (const HelpContext& c);
bool songModeActive (const HelpContext& c);
bool inSongEdit (const HelpContext& c);
bool songEditInSongMode (const HelpContext& c);
bool recordingActive (const HelpContext& c);
bool noViewOpen (const HelpContext& c);
} // namespace tulo::help
