#pragma once

#include <juce_core/juce_core.h>

namespace tulo::test
{
// Where this clone keeps the files the tests read and the programs and plug-ins the build made.
// The paths differ from clone to clone, so only BuiltFiles.cpp is compiled with them: every
// other test file compiles alike in any clone, and the compiler cache finds it.

juce::File testFixturesFolder();

/** The source tree's docs/ folder and README, whose statements some tests hold against the
    code. */
juce::File sourceDocsFolder();
juce::File readmeFile();

/** The scanner's test bundles: one that describes itself, one that crashes, one that hangs. */
juce::File goodBundle();
juce::File crashBundle();
juce::File hangBundle();

/** The hosting tests' plug-ins. */
juce::File testSineBundle();
juce::File testSineMonoBundle();
juce::File testSineSixBundle();
juce::File testNoMidiBundle();
juce::File testNoOutputBundle();
juce::File testNonFiniteBundle();
juce::File testLatentBundle();
/** A stereo effect with an editor of its own that needs no OpenGL. */
juce::File testEffectBundle();

/** The standalone program, or no file where this build makes none. */
juce::File standaloneProgram();

/** The tool that saves generated projects for the crash check, or no file where this build
    makes none. */
juce::File projectSaverProgram();
} // namespace tulo::test
