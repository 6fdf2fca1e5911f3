// The component registry: a per-user text file of keys and values in the shape of the Windows
// registry that COM and the filter graph consult ("CLSID\{...}\InprocServer32",
// "Media Type\Extensions\.ts"). Key names match without regard to case.
//
// Where it lives:
//   - SUITE_COMPONENT_REGISTRY, when set, names the only file read and written (tests, builds).
//   - Otherwise registrations go to the per-user file
//     ${XDG_CONFIG_HOME:-$HOME/.config}/signage-suite/components.reg,
//     and look-ups read "components.reg" beside the running program first (the set of plug-ins
//     installed with the programs, written by the build), then the per-user file.
#pragma once

#include "Guid.h"
#include "Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class ComponentRegistry {
public:
    static constexpr const char* EnvironmentVariable = "SUITE_COMPONENT_REGISTRY";
    static constexpr const char* FileName = "components.reg";

    static std::filesystem::path userPath();
    // The file that registrations write: the environment's, else the per-user file.
    static std::filesystem::path writePath();
    // The files that look-ups read, first match wins.
    static std::vector<std::filesystem::path> searchPaths();

    explicit ComponentRegistry(std::filesystem::path file);
    const std::filesystem::path& file() const { return m_file; }

    // Reading; a missing or unreadable file reads as empty. The default value of a key is "".
    std::optional<std::string> value(std::string_view key, std::string_view name = {}) const;
    std::vector<std::string> subkeys(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    // Writing: under an exclusive lock, the file is read, changed, written to a temporary file
    // in the same folder, synced and renamed over the old one.
    HRESULT setValue(std::string_view key, std::string_view name, std::string_view value);
    // Removes the key with its values and every key below it. S_FALSE when there was none.
    HRESULT deleteKey(std::string_view key);

    // Looks a value up across searchPaths().
    static std::optional<std::string> find(std::string_view key, std::string_view name = {},
                                           std::filesystem::path* foundIn = nullptr);

    struct Section {
        std::string key;
        std::vector<std::pair<std::string, std::string>> values;
    };
    using Contents = std::map<std::string, Section>; // by key folded to lower case

    static Contents parse(std::string_view text);
    static std::string format(const Contents& contents);

private:
    Contents load() const;
    HRESULT modify(const std::function<bool(Contents&)>& change);

    std::filesystem::path m_file;
};

std::string foldKey(std::string_view key);

// Conventional keys.
std::string classKey(const CLSID& clsid);             // CLSID\{...}
std::string serverKey(const CLSID& clsid);            // CLSID\{...}\InprocServer32
std::string filterKey(const CLSID& clsid);            // Filter\{...}
std::string extensionKey(std::string_view extension); // Media Type\Extensions\.ext

// The source filter registered for a file extension ("mkv" or ".mkv"), if any.
std::optional<CLSID> sourceFilterForExtension(std::string_view extension);
// Writes "Media Type\Extensions\.ext" with the value "Source Filter" = the class in registry form.
HRESULT RegisterSourceExtension(std::string_view extension, REFCLSID clsid);
HRESULT UnregisterSourceExtension(std::string_view extension);

} // namespace com
