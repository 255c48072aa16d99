#include "hosting/PluginScannerSubprocess.h"
#include "hosting/ScanProtocol.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Without this, a real window under Xvfb fails with BadAtom inside a test binary.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return nullptr; };

    // The scan tests start this binary as their scanner worker, as the program starts itself.
    if (argc >= 2 && juce::String (argv[1]).contains (tulo::scanProtocol::scanWorkerId))
    {
        juce::StringArray arguments;
        for (int i = 1; i < argc; ++i)
            arguments.add (argv[i]);

        juce::ScopedJuceInitialiser_GUI juce;
        auto worker = std::make_unique<tulo::PluginScannerSubprocess>();
        if (worker->initialiseFromCommandLine (arguments.joinIntoString (" "), tulo::scanProtocol::scanWorkerId))
        {
            juce::MessageManager::getInstance()->runDispatchLoop();
            return 0;
        }
        worker.reset();
    }

    // A test's helper process: this binary again, running one mode instead of the tests.
    if (argc >= 2 && juce::String (argv[1]).startsWith ("--tulo-child="))
    {
        int code = 0;
        juce::ScopedJuceInitialiser_GUI juce;
        tulo::test::runChildModeIfAsked (argc, argv, code);
        return code;
    }

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // Makes this thread the message thread; needs neither a display nor a sound card.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
