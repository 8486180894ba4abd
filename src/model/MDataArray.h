#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of fixed-width rows ("elements") of T, stored row after
// row: value j of row i is data[i * dataTypeCount + j]. Used with T = float
// for the points of a partial and with T = Ko_Par* for the partial list of a
// set. T must be trivially copyable; the array never deletes what a pointer
// row points to.
//
// Capacity rules (other code and the tests rely on them):
// - inserting n rows into a full array allocates max(2 * storageCount,
//   elemCount + n) rows;
// - removing every row frees the block; removing rows so that fewer than
//   storageCount / 2 remain reallocates to exactly the remaining count (and
//   keeps the old block if that allocation yields nothing).
template <typename T>
class MDataArray {
    static_assert(std::is_trivially_copyable<T>::value, "rows are moved with memmove");

public:
    T* data = nullptr;
    int32_t elemCount = 0;
    int32_t dataTypeCount = 1;
    int32_t storageCount = 0;

    MDataArray(int32_t width, int32_t initialStorage)
        : dataTypeCount(width > 0 ? width : 1)
    {
        if (initialStorage > 0) {
            data = AllocNewStorage(initialStorage);
        }
    }

    // Not virtual: a vtable pointer in every partial would cost more than
    // the partial's own fields; nothing is deleted through this base.
    ~MDataArray() { delete[] data; }

    MDataArray(const MDataArray&) = delete;
    MDataArray& operator=(const MDataArray&) = delete;

    int32_t GetDataTypeCount() const { return dataTypeCount; }
    int32_t ElemCount() const { return elemCount; }

    // Allocates room for n rows and sets storageCount to n (to 0 when nothing
    // was allocated, that is when n * width is 0). The block is returned, not
    // installed: the caller installs it or frees it.
    T* AllocNewStorage(int32_t n)
    {
        const size_t values = ValueCount(n);
        if (values == 0) {
            storageCount = 0;
            return nullptr;
        }
        T* block = new T[values];
        storageCount = n;
        return block;
    }

    // Reallocates to exactly n rows. False when n < elemCount (nothing
    // changes) or when no block was obtained (n == 0 with rows allocated: the
    // old block is freed all the same).
    bool SetStorage(int32_t n)
    {
        if (n < elemCount)
            return false;
        if (n == storageCount)
            return true;
        T* block = AllocNewStorage(n);
        CopyRows(block, data, elemCount);
        delete[] data;
        data = block;
        return block != nullptr;
    }

    // Inserts n rows copied from source before row pos (clamped to
    // [0, elemCount]). Returns the row index of the first inserted row, or -1
    // when width differs from the array's (nothing changes).
    int32_t AddElems(const T* source, int32_t width, int32_t n, int32_t pos)
    {
        if (width != dataTypeCount)
            return -1;
        pos = std::clamp(pos, int32_t(0), elemCount);
        if (n <= 0)
            return pos;
        if (n > std::numeric_limits<int32_t>::max() - elemCount)
            throw std::bad_alloc();
        const int32_t newCount = elemCount + n;
        if (storageCount < newCount) {
            const int64_t doubled = 2 * int64_t(storageCount);
            const int64_t wanted = std::max<int64_t>(doubled, newCount);
            const int32_t rows = int32_t(std::min<int64_t>(wanted, std::numeric_limits<int32_t>::max()));
            const int32_t oldStorage = storageCount;
            T* block = nullptr;
            try {
                block = AllocNewStorage(rows);
            } catch (...) {
                storageCount = oldStorage;
                throw;
            }
            CopyRows(block, data, pos);
            CopyRows(block + RowOffset(pos + n), data + RowOffset(pos), elemCount - pos);
            delete[] data;
            data = block;
        } else {
            MoveRows(data + RowOffset(pos + n), data + RowOffset(pos), elemCount - pos);
        }
        CopyRows(data + RowOffset(pos), source, n);
        elemCount = newCount;
        return pos;
    }

    int32_t AddElem(const T* source, int32_t width, int32_t pos) { return AddElems(source, width, 1, pos); }
    int32_t AppendElem(const T* source, int32_t width) { return AddElems(source, width, 1, elemCount); }

    // Removes n rows from pos; nothing happens for n <= 0 or pos outside
    // [0, elemCount). n is clipped to the rows that exist.
    void RemoveElems(int32_t pos, int32_t n)
    {
        if (n <= 0 || pos < 0 || pos >= elemCount)
            return;
        n = std::min(n, elemCount - pos);
        const int32_t remaining = elemCount - n;
        if (remaining == 0) {
            delete[] data;
            data = nullptr;
            storageCount = 0;
            elemCount = 0;
            return;
        }
        if (remaining < storageCount / 2) {
            const int32_t oldStorage = storageCount;
            T* block = nullptr;
            try {
                block = AllocNewStorage(remaining);
            } catch (const std::bad_alloc&) {
                block = nullptr;
            }
            if (block) {
                CopyRows(block, data, pos);
                CopyRows(block + RowOffset(pos), data + RowOffset(pos + n), elemCount - pos - n);
                delete[] data;
                data = block;
                elemCount = remaining;
                return;
            }
            storageCount = oldStorage;
        }
        MoveRows(data + RowOffset(pos), data + RowOffset(pos + n), elemCount - pos - n);
        elemCount = remaining;
    }

    void RemoveElem(int32_t i) { RemoveElems(i, 1); }

    // Binary search over value `valueIndex` of the rows, which must be in
    // ascending order. True and the first row that equals key exactly;
    // otherwise false and the insertion index: the first row whose value is
    // greater than key (elemCount when there is none).
    bool FindElemIndex(T key, int32_t valueIndex, int32_t* index) const
    {
        int32_t lo = 0;
        int32_t hi = elemCount - 1;
        int32_t candidate = 0;
        while (hi >= lo) {
            const int32_t mid = lo + (hi - lo) / 2;
            const T value = data[RowOffset(mid) + valueIndex];
            if (value == key) {
                // The first of equal rows, so that a walk forward from it
                // meets them all.
                int32_t first = mid;
                while (first > lo && data[RowOffset(first - 1) + valueIndex] == key)
                    --first;
                *index = first;
                return true;
            }
            if (key > value) {
                lo = mid + 1;
                candidate = mid + 1;
            } else {
                hi = mid - 1;
                candidate = mid;
            }
        }
        *index = candidate;
        return false;
    }

    void GetElemData(int32_t i, T* destination) const
    {
        if (i >= 0 && i < elemCount)
            CopyRows(destination, data + RowOffset(i), 1);
    }

    void SetElemData(int32_t i, const T* source)
    {
        if (i >= 0 && i < elemCount)
            CopyRows(data + RowOffset(i), source, 1);
    }

    // The values of row i; no range check.
    T* Row(int32_t i) { return data + RowOffset(i); }
    const T* Row(int32_t i) const { return data + RowOffset(i); }

    // Removes every row and frees the block.
    void RemoveAll() { RemoveElems(0, elemCount); }

protected:
    size_t RowOffset(int32_t row) const { return size_t(row) * size_t(dataTypeCount); }

private:
    size_t ValueCount(int32_t rows) const
    {
        if (rows <= 0)
            return 0;
        const size_t maxValues = size_t(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(T);
        if (size_t(rows) > maxValues / size_t(dataTypeCount))
            throw std::bad_alloc();
        return size_t(rows) * size_t(dataTypeCount);
    }

    void CopyRows(T* to, const T* from, int32_t rows) const
    {
        if (rows > 0 && to && from)
            std::memcpy(static_cast<void*>(to), from, RowOffset(rows) * sizeof(T));
    }

    void MoveRows(T* to, const T* from, int32_t rows) const
    {
        if (rows > 0 && to && from)
            std::memmove(static_cast<void*>(to), from, RowOffset(rows) * sizeof(T));
    }
};
