#pragma once

#include <cstddef>

namespace tulo::help
{
/** What the face is doing when a help bubble is asked for; the conditions of the help tables
    choose between an id's entries with it. A default context is the home screen in Mix mode. */
struct HelpContext
{
    int openMenu = 0; ///< 0 none, 1 Setup, 2 Disk, 3 MIDI, 4 Sample
    int performanceMode = 2; ///< 0 no fader mode, 1 Tune, 2 Mix, 3 Pan, 4..15 the Setup and value screens
    int songMode = 0; ///< 1 in Song mode
    int multiMode = 0; ///< of the selected pad's bank: 0 none, 1 Multi-Pitch, 2 Multi-Level, 3 Multi-Chop
    int activeView = 0; ///< the view shown over the face, 0 when none
    bool available = true; ///< the face answers at all
    bool songEditOpen = false;
    bool recording = false;
};

/** Reads the context only. */
using HelpCondition = bool (*) (const HelpContext&);

/** One entry of a help table. Entries of one id stand together, conditioned ones first; the
    last entry of an id has no condition. "{n}" in a title or text stands for the number a
    numbered id carries. */
struct HelpTopicEntry
{
    const char* id;
    HelpCondition condition; ///< null: always applies
    const char* title;
    const char* text;
};

/** A constant table of entries in read-only storage. */
struct HelpTopicTable
{
    const HelpTopicEntry* entries = nullptr;
    std::size_t count = 0;

    const HelpTopicEntry* begin() const noexcept { return entries; }
    const HelpTopicEntry* end() const noexcept { return entries + count; }
};

/** The seven tables, one per area of the interface; no id stands in two of them. */
HelpTopicTable headerTopics();
HelpTopicTable faceTopics();
HelpTopicTable waveformTopics();
HelpTopicTable sequenceEditorTopics();
HelpTopicTable mixerTurntableTopics();
HelpTopicTable effectsTopics();
HelpTopicTable libraryAndSettingsTopics();
} // namespace tulo::help
