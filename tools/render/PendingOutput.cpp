#include "tools/render/PendingOutput.h"

namespace pallix
{
PendingOutput::PendingOutput (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile.getSiblingFile ("." + targetFile.getFileName() + ".partial").getNonexistentSibling (false))
{
}

PendingOutput::~PendingOutput()
{
    if (! committed)
        temporary.deleteFile();
}

bool PendingOutput::commit()
{
    committed = temporary.replaceFileIn (target);
    return committed;
}
} // namespace pallix
