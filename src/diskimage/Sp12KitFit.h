#pragma once

#include "diskimage/Sp12Image.h"
#include "project/format/ProjectBundle.h"

namespace tulo::sp1200
{
/** A project as an SP-1200 disk payload, or why it cannot be one, with every change and loss
    on the way. What the user left alone of the disk the project came from is kept as it was. */
struct Sp12KitFit
{
    juce::StringArray errors; // the first is an export's failure message
    juce::StringArray lcdLines; // one per error
    juce::StringArray notes;
    juce::int32 wontExportCount = 0;
    juce::String question;
    Sp12Image disk;
    bool ok = false;
};

/** Reads the bundle only; `allowAllSegments` false keeps the kit to the four segments an
    Original disk holds. Any thread, while the bundle does not change. */
Sp12KitFit fitSp12Kit (const project::ProjectBundle& bundle, bool allowAllSegments);
} // namespace tulo::sp1200
