// Wide strings towards components are UTF-16 (char16_t), as the system's interfaces pass them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace com {

using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// NUL-terminated; a null pointer reads as the empty text.
std::string toUtf8(const char16_t* utf16);
size_t wcslen16(const char16_t* s);

// The task allocator: memory handed across an interface and freed by the receiver.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);
// A copy of the text in task memory, NUL-terminated.
char16_t* CoTaskStrDup(std::u16string_view text);

} // namespace com
