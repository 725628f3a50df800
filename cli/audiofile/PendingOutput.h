#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace pallix
{
// An output written under a short hidden temporary name beside its target and renamed onto it
// only when complete, so no reader ever sees a partial file. The temporary file is created
// exclusively and never through a link (mode 0600 while written), and deleted unless committed.
class PendingOutput
{
public:
    // `mayReplace`: the user allowed replacing an existing target.
    PendingOutput (const juce::File& target, bool mayReplace);
    ~PendingOutput();

    // Null when the temporary file could not be created; errorMessage() says why.
    std::FILE* stream() const noexcept { return file; }
    const juce::String& errorMessage() const noexcept { return error; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    // Syncs the file, gives it the mode of the file it replaces (or a new file's usual mode)
    // and renames it onto the target in one step; without `mayReplace` it never replaces a
    // file that appeared meanwhile.
    bool commit();

    // Reads the process's umask; called once on the main thread before any worker starts.
    static void rememberCreationMode();

private:
    juce::File target, temporary;
    bool mayReplace;
    std::FILE* file = nullptr;
    juce::String error;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (PendingOutput)
};
} // namespace pallix
