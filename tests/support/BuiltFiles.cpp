/*
 * Turns the paths that the build defines as macros into juce::File objects, without checking that
 * anything exists there. Most macros are required, and this does not compile without them; the two
 * for the programs are optional.
 */
#include "BuiltFiles.h"

namespace tulo::test
{
juce::File testFixturesFolder() { return juce::File (TULO_TEST_FIXTURES_DIR); }
juce::File sourceDocsFolder() { return juce::File (TULO_SOURCE_DOCS_DIR); }

juce::File readmeFile() { return juce::File (TULO_SOURCE_README); }

juce::File goodBundle() { return juce::File (TULO_SCAN_GOOD_BUNDLE); }
juce::File crashBundle() { return juce::File (TULO_SCAN_CRASH_BUNDLE); }
juce::File hangBundle() { return juce::File (TULO_SCAN_HANG_BUNDLE); }

juce::File testSineBundle() { return juce::File (TULO_TESTSINE_BUNDLE); }
juce::File testSineMonoBundle() { return juce::File (TULO_TESTSINEMONO_BUNDLE); }
juce::File testSineSixBundle() { return juce::File (TULO_TESTSINESIX_BUNDLE); }
juce::File testNoMidiBundle() { return juce::File (TULO_TESTNOMIDI_BUNDLE); }
juce::File testNoOutputBundle() { return juce::File (TULO_TESTNOOUTPUT_BUNDLE); }
juce::File testNonFiniteBundle() { return juce::File (TULO_TESTNONFINITE_BUNDLE); }
juce::File testLatentBundle() { return juce::File (TULO_TESTLATENT_BUNDLE); }
juce::File testEffectBundle() { return juce::File (TULO_TESTEFFECT_BUNDLE); }

juce::File standaloneProgram()
{
#ifdef TULO_STANDALONE_PROGRAM
    return juce::File (TULO_STANDALONE_PROGRAM);
#else
    // A default juce::File has an empty path and does not exist, so callers can test for the
    // program before they start it.
    return {};
#endif
}

juce::File projectSaverProgram()
{
#ifdef TULO_PROJECTSAVER_PATH
    return juce::File (TULO_PROJECTSAVER_PATH);
#else
    return {};
#endif
}
} // namespace tulo::test
