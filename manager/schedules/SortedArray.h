#pragma once
// Arrays that keep their elements in ascending order: binary search for the lower bound, sorted
// insertion, and a quicksort that sorts ranges of up to the threshold (64) by insertion. Elements are
// copied by assignment. The order is the element's operator<, equality its operator==.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <typename T>
class SortedArray {
public:
    SortedArray() = default;
    virtual ~SortedArray() = default;
    SortedArray(const SortedArray&) = default;
    SortedArray& operator=(const SortedArray&) = default;

    int32_t threshold = 64;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Reading an element yields a copy; ElementAt gives the element itself.
    T GetAt(int i) const { return m_items.at(Index(i)); }
    const T& operator[](int i) const { return m_items.at(Index(i)); }
    T& ElementAt(int i) { return m_items.at(Index(i)); }
    void SetAt(int i, const T& value) { m_items.at(Index(i)) = value; }
    // Appends a copy at the end, whatever its order; returns its index.
    int Add(const T& value)
    {
        m_items.push_back(value);
        return GetSize() - 1;
    }
    void RemoveAt(int i) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(Index(i))); }
    void RemoveAll() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // The first index whose element is not less than `value` (the size when there is none).
    virtual int LowerBound(const T& value) const
    {
        int low = 0;
        int high = GetSize();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (m_items[static_cast<size_t>(middle)] < value)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // The index of an equal element at the lower bound, or -1. Only that one position is tested.
    virtual int Find(const T& value) const
    {
        const int p = LowerBound(value);
        if (p < GetSize() && m_items[static_cast<size_t>(p)] == value)
            return p;
        return -1;
    }

    // Inserts a copy at the lower bound (before equal elements); returns its index.
    virtual int InsertSorted(const T& value)
    {
        const int p = LowerBound(value);
        m_items.insert(m_items.begin() + p, value);
        return p;
    }

    virtual void Sort()
    {
        if (GetSize() > 1)
            QuickSort(0, GetSize() - 1);
    }

private:
    size_t Index(int i) const
    {
        if (i < 0 || i >= GetSize())
            throw std::out_of_range("sorted array index " + std::to_string(i) + " of " + std::to_string(GetSize()));
        return static_cast<size_t>(i);
    }
    T& At(int i) { return m_items[static_cast<size_t>(i)]; }
    void Swap(int a, int b)
    {
        T t = At(a);
        At(a) = At(b);
        At(b) = t;
    }

    void QuickSort(int first, int last)
    {
        if (last < first + threshold) {
            for (int i = first + 1; i <= last; ++i) {
                T v = At(i);
                int j = i;
                while (j > first && v < At(j - 1)) {
                    At(j) = At(j - 1);
                    --j;
                }
                At(j) = v;
            }
            return;
        }
        const int middle = (first + last) / 2;
        if (At(middle) < At(first))
            Swap(middle, first);
        if (At(last) < At(first))
            Swap(last, first);
        if (At(last) < At(middle))
            Swap(last, middle);
        const T pivot = At(middle);
        Swap(middle, last - 1);
        int i = first;
        int j = last - 1;
        for (;;) {
            while (At(++i) < pivot) {
            }
            while (pivot < At(--j)) {
            }
            if (i >= j)
                break;
            Swap(i, j);
        }
        Swap(i, last - 1);
        QuickSort(first, i - 1);
        QuickSort(i + 1, last);
    }

    std::vector<T> m_items;
};

// A small value with a date: two 32-bit values that the schedule model gives a meaning, and the date
// (days since 1899-12-30) by which cells are ordered and compared.
struct TimeCell {
    int32_t first = 0;
    int32_t second = 0;
    double date = 0.0;
    TimeCell() = default;
    TimeCell(int32_t a, int32_t b, double d) : first(a), second(b), date(d) {}
    bool operator<(const TimeCell& o) const { return date < o.date; }
    bool operator==(const TimeCell& o) const { return date == o.date; }
};

using SortedTimeCellArray = SortedArray<TimeCell>;
