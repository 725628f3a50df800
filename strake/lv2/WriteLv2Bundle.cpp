// Runs a built LV2 module's bundle writer: the description comes from the module itself, so it
// always matches what the module does.
#include <dlfcn.h>

#include <cstdio>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf (stderr, "usage: %s MODULE BUNDLE_FOLDER [with-ui]\n", argv[0]);
        return 2;
    }
    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    using Writer = bool (*) (const char*, const char*, bool);
    const auto write = reinterpret_cast<Writer> (dlsym (module, "strake_lv2_write_bundle"));
    const std::string path (argv[1]);
    const auto binary = path.substr (path.find_last_of ('/') + 1);
    const auto ok = write != nullptr && write (argv[2], binary.c_str(), argc == 4);
    if (! ok)
        std::fprintf (stderr, "could not write the bundle's description into %s\n", argv[2]);
    // The module stays loaded: JUCE's shutdown runs from its static destructors.
    return ok ? 0 : 1;
}
