#pragma once
// The window classes that programs of the suite look for.
inline constexpr const char* kPlayerWindowClass = "VantrelClass";    // Sorvik's main window
inline constexpr const char* kSchedulerWindowClass = "TomlireClass"; // Quillot's main window
