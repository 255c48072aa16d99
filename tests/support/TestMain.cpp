#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Without this, a real window under Xvfb fails with BadAtom inside a test binary.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return nullptr; };

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // Makes this thread the message thread; needs neither a display nor a sound card.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
