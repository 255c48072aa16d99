#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"

#include <optional>

namespace tulo::project
{
inline constexpr const char* kProjectFormatTag = "tulo-project";
constexpr int kProjectFormatVersion = 4;
/** The highest "minReaderVersion" this reader accepts. */
constexpr int kReaderVersion = 4;

/** The "project.json" object of a bundle; keys in their file order. */
juce::var writeProjectJson (const ProjectBundle& bundle);
/** The indented text of `writeProjectJson`: the same bundle gives the same bytes. */
juce::String projectJsonText (const ProjectBundle& bundle);
/** Reads "project.json" text into the bundle. Whole-document faults fail and leave the bundle
    as it was; a bad pad record is kept, marked invalid with its reason, or dropped. */
LoadResult readProjectJson (const juce::String& text, ProjectBundle& bundle);

juce::String newerReaderMessage (int minReaderVersion);

/** The record name of a token kind ("norm", "rev", "ig", ...), empty for no kind. */
juce::String editKindName (int kind);
juce::var writeEditLayers (const std::vector<EditLayer>& layers);
std::vector<EditLayer> readEditLayers (const juce::var& value);

juce::var writeReceipt (const Receipt& receipt);
std::optional<Receipt> readReceipt (const juce::var& value);

/** Lenient readers: they never fail, and never turn strings into numbers. */
double readJsonDouble (const juce::var& value, double fallback);
juce::int64 readJsonInt64 (const juce::var& value);
int readJsonInt (const juce::var& value, int fallback);
bool readJsonBool (const juce::var& value);
} // namespace tulo::project
