#pragma once

#include <cstdlib>
#include <string>

// Points HOME at a fresh, empty folder so nothing reads or writes the real user's folders.
inline void useTemporaryHome (const char* prefix, const char* parent = "/tmp")
{
    std::string pattern = std::string (parent) + "/" + prefix + "-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    setenv ("HOME", pattern.c_str(), 1);
    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
        unsetenv (variable);
}
