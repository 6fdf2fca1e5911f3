// ExtractImages on any file: whatever the archive names, nothing is written outside the output folder,
// and only plain files land in it.
#include "FuzzSupport.h"
#include "Pelodex.h"

#include <filesystem>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path work = fuzzsupport::WorkFolder() + "/extract";
    std::error_code ec;
    // Clears whatever an earlier input left behind, so the walk below sees only this input's
    // output; the error_code form keeps a missing folder on the first run from throwing.
    fs::remove_all(work, ec);
    fs::create_directories(work / "inside" / "out");
    const std::string package = (work / "package.pptx").string();
    fuzzsupport::WriteFile(package, data, size);
    ExtractImages(package.c_str(), (work / "inside" / "out").c_str());
    // Walks the whole work folder, not just the output folder, so a file written beside it or one
    // level up in "inside" is caught too.
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        const fs::path relative = fs::relative(entry.path(), work);
        const std::string r = relative.generic_string();
        if (r == "package.pptx" || r == "inside" || r == "inside/out")
            continue;
        // rfind at position 0 is a prefix test.
        if (r.rfind("inside/out/", 0) != 0)
            fuzzsupport::Broken("written outside the output folder: " + r);
        if (!entry.is_regular_file() || entry.is_symlink())
            fuzzsupport::Broken("not a plain file in the output folder: " + r);
        // The parent must be exactly the output folder, so "inside/out/x/a.png" fails here.
        if (relative.parent_path() != "inside/out")
            fuzzsupport::Broken("a sub-folder in the output folder: " + r);
    }
    return 0;
}
