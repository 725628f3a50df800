#pragma once

#include "cli/command/OptionTable.h"
#include "cli/render/RenderOptions.h"

namespace pallix
{
// `pallix render`: checks the whole batch, sets up a processor per worker and renders the files,
// reporting each as it finishes.
class RenderCommand
{
public:
    static OptionTable<RenderOptions> options();
    // The arguments after the program name, "render" first.
    static std::variant<RenderOptions, Problem> parse (const juce::StringArray& arguments);

    // Message thread. Returns the exit code.
    static int run (const RenderOptions& options);
};
} // namespace pallix
