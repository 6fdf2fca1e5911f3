#pragma once
// The entry a switcher or zone controller starts at: the one before the first entry that ends after
// the moment (not below 0), so that the first tick finds that entry over and moves on, and the second
// acts on the running one. When nothing ends after the moment, the index stays as it was.
#include "DateTime.h"
#include "TimeWindow.h"

#include <cstddef>

template <class List, class EndOf>
size_t ChooseStartIndex(const List& entries, size_t count, EndOf endOf, const DateTime& now, size_t current)
{
    for (size_t i = 0; i < count; ++i) {
        if (endOf(entries[i]) > now)
            return i > 0 ? i - 1 : 0;
    }
    return current;
}
