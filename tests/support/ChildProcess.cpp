#include "support/ChildProcess.h"

#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tulo::test
{
namespace
{
    std::map<juce::String, ChildMain>& modes()
    {
        static std::map<juce::String, ChildMain> registered;
        return registered;
    }

    const char* const prefix = "--tulo-child=";
} // namespace

ChildMode::ChildMode (const char* name, ChildMain main) { modes()[name] = main; }

bool runChildModeIfAsked (int argc, char** argv, int& exitCode)
{
    if (argc < 2 || ! juce::String (argv[1]).startsWith (prefix))
        return false;
    const auto name = juce::String (argv[1]).fromFirstOccurrenceOf (prefix, false, false);
    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add (argv[i]);
    const auto found = modes().find (name);
    exitCode = found == modes().end() ? 99 : found->second (args);
    return true;
}

pid_t spawnChildMode (const juce::String& mode, const juce::StringArray& args)
{
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    std::vector<std::string> texts { binary.toStdString(), (juce::String (prefix) + mode).toStdString() };
    for (const auto& arg : args)
        texts.push_back (arg.toStdString());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    pid_t pid = -1;
    if (::posix_spawn (&pid, binary.toRawUTF8(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

juce::String childArgument (const juce::StringArray& args, const juce::String& key)
{
    const auto lead = "--" + key + "=";
    for (const auto& arg : args)
        if (arg.startsWith (lead))
            return arg.substring (lead.length());
    return {};
}

bool reapChild (pid_t pid, bool block)
{
    int status = 0;
    const auto result = ::waitpid (pid, &status, block ? 0 : WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}
} // namespace tulo::test
