#pragma once
// The scheduler's settings file "Tomlire.avf", section "LAST SCHEDULE": "Name" holds the schedule to
// play through the store direction of the string scrambler (written by the manager's hand-over and by
// the scheduler), "Log" = "Y" switches the scheduler's play log on (written by the scheduler's set-up).
// Other keys and sections are kept as they are.
#include <string>

class LastScheduleIni {
public:
    static constexpr const char* kSection = "LAST SCHEDULE";
    static constexpr const char* kName = "Name";
    static constexpr const char* kLog = "Log";
    static constexpr size_t kMaxValueLength = 259;

    explicit LastScheduleIni(std::string path) : m_path(std::move(path)) {}

    // The schedule name turned back from its stored form (at most 259 characters are read); empty when
    // the file or the key is missing or empty.
    std::string ReadName() const;
    // True only when "Log" is exactly "Y".
    bool ReadLogSwitch() const;
    // Stores the scrambled name; an empty name, or one the scrambler refuses (1024 characters or
    // more), is written as an empty value. False when the file cannot be written.
    bool WriteName(const std::string& name, std::string* error = nullptr) const;
    // "Log" = "Y" when on, else "N". False when the file cannot be written.
    bool WriteLogSwitch(bool on, std::string* error = nullptr) const;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
