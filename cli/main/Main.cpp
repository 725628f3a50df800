#include "cli/common/Problem.h"
#include "cli/common/Text.h"
#include "cli/main/Verbs.h"

#include "strake/processor/SafeText.h"

#include <cstdio>
#include <cstring>

#include <juce_events/juce_events.h>

// The processor's parameters and preset manager expect a message thread; this one is it. No
// display is opened: JUCE connects to one only when a window is made.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

#if JUCE_WINDOWS
    // The wide command line: argv is in the ANSI code page and would lose file names.
    juce::ignoreUnused (argc, argv);
    const auto arguments = juce::JUCEApplicationBase::getCommandLineParameterArray();
#else
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        // A name JUCE cannot hold would silently become another name.
        if (! strake::isValidUtf8 (argv[i], std::strlen (argv[i])) && argv[i][0] != 0)
        {
            std::fprintf (stderr, "pallix: the argument %s is not valid UTF-8; rename the file\n",
                          pallix::escapedName (argv[i]).toRawUTF8());
            return pallix::exitUsage;
        }
        arguments.add (juce::String::fromUTF8 (argv[i]));
    }
#endif
    return pallix::runCommand (arguments);
}
