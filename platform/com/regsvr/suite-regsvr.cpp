// suite-regsvr: registers plug-ins in the component registry (or removes them with -u).
//   suite-regsvr [-u] [--registry FILE] PLUGIN.so...
// Without --registry the file is $SUITE_COMPONENT_REGISTRY or the per-user registry.
#include "Activation.h"
#include "ComponentRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// All options are read first, then each plug-in is tried in turn. The exit code is 0 when all
// succeed, 1 when any fails, with the rest still tried, and 2 when no plug-in is named.
int main(int argc, char** argv)
{
    bool doRegister = true;
    bool quiet = false;
    std::vector<std::string> files;
    // --registry sets the environment variable, so it applies to every plug-in wherever it
    // appears. An unknown option, or a --registry with no following argument, falls through and is
    // taken as a plug-in path.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-u" || a == "--unregister") {
            doRegister = false;
        } else if (a == "-s" || a == "--quiet") {
            quiet = true;
        } else if (a == "--registry" && i + 1 < argc) {
            setenv(com::ComponentRegistry::EnvironmentVariable, argv[++i], 1);
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: suite-regsvr [-u] [-s] [--registry FILE] PLUGIN.so...\n");
            return 0;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "suite-regsvr: no plug-in given\n");
        return 2;
    }
    int status = 0;
    for (auto& f : files) {
        std::string error;
        com::HRESULT h = com::RegisterServerFile(f, doRegister, &error);
        if (com::FAILED(h)) {
            std::fprintf(stderr, "suite-regsvr: %s (0x%08X)\n", error.c_str(), unsigned(h));
            status = 1;
        } else if (!quiet) {
            // writePath reads the same environment variable, so the message names the file
            // --registry selected.
            std::printf("%s %s in %s\n", doRegister ? "registered" : "unregistered", f.c_str(),
                        com::ComponentRegistry::writePath().c_str());
        }
    }
    return status;
}
