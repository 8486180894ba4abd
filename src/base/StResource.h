#pragma once

#include <cstdio>
#include <utility>

// Scoped holder of one resource with a closer policy: the closer runs once,
// when the holder goes out of scope or when its owner calls Release() early.
// A closer is a type with a static `void Close(T)`; it is not called for the
// empty value T{}.
template <typename T, typename Closer>
class StResource {
public:
    explicit StResource(T resource = T{}) : mResource(resource) {}
    ~StResource() { Release(); }

    StResource(const StResource&) = delete;
    StResource& operator=(const StResource&) = delete;

    T Get() const { return mResource; }
    explicit operator bool() const { return mResource != T{}; }

    // Closes the resource now; later calls and the destructor do nothing.
    void Release()
    {
        if (mResource != T{})
            Closer::Close(std::exchange(mResource, T{}));
    }

    // Hands the resource to the caller without closing it.
    T Detach() { return std::exchange(mResource, T{}); }

private:
    T mResource;
};

struct StFileCloser {
    static void Close(FILE* file) { std::fclose(file); }
};

using StFile = StResource<FILE*, StFileCloser>;
