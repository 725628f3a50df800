#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The user's folders are those of the fresh Wine prefix that scripts/test-windows.sh makes,
// so unlike the Linux main there is no home to redirect.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
