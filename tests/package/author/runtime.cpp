// The 9x build's part in C++: with the standard library and without -static,
// the DLL needs libstdc++'s and libgcc's DLLs beside it.
#include <string>

extern "C" __declspec(dllexport) int DemoPluginNameLength(const char* name) {
    return static_cast<int>(std::string(name).size());
}
