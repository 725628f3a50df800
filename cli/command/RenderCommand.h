#pragma once

#include "cli/render/RenderOptions.h"

namespace pallix
{
// `pallix render`: checks the whole batch, sets up a processor per worker and renders the files,
// reporting each as it finishes.
class RenderCommand
{
public:
    // Message thread. Returns the exit code.
    static int run (const RenderOptions& options);
};
} // namespace pallix
