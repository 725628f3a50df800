#include "tools/render/PendingOutput.h"

namespace pallix
{
PendingOutput::PendingOutput (const juce::File& targetFile)
    : target (targetFile),
      // Hidden, and keeping the extension so the finished file can be read back as its format.
      temporary (targetFile
                     .getSiblingFile ("." + targetFile.getFileNameWithoutExtension() + ".partial"
                                      + targetFile.getFileExtension())
                     .getNonexistentSibling (false))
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
