#pragma once

#include "formats/KoByteOrder.h"
#include "model/Ko_ParSet.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Building partial files byte by byte, reading them from memory, and making
// and comparing partial sets, for the formats tests.

class KoBytes {
public:
    KoBytes& Raw(const std::string& text)
    {
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    KoBytes& CString(const std::string& text)
    {
        Raw(text);
        mBytes.push_back('\0');
        return *this;
    }
    KoBytes& Zeros(size_t n)
    {
        mBytes.insert(mBytes.end(), n, '\0');
        return *this;
    }
    template <typename T>
    KoBytes& Big(T value)
    {
        return Put(KoToBigEndian(value));
    }
    template <typename T>
    KoBytes& Little(T value)
    {
        return Put(kKoHostIsLittleEndian ? value : KoSwapped(value));
    }
    KoBytes& Append(const KoBytes& other)
    {
        mBytes.insert(mBytes.end(), other.mBytes.begin(), other.mBytes.end());
        return *this;
    }

    size_t Size() const { return mBytes.size(); }
    const std::vector<char>& Data() const { return mBytes; }
    std::vector<char>& Data() { return mBytes; }
    // The first n bytes.
    std::vector<char> Prefix(size_t n) const
    {
        return std::vector<char>(mBytes.begin(), mBytes.begin() + std::ptrdiff_t(std::min(n, mBytes.size())));
    }

private:
    template <typename T>
    KoBytes& Put(T value)
    {
        const char* p = reinterpret_cast<const char*>(&value);
        mBytes.insert(mBytes.end(), p, p + sizeof value);
        return *this;
    }

    std::vector<char> mBytes;
};

// A read-only stream over bytes (the readers' fuzzing entry).
using KoMemoryFile = std::unique_ptr<FILE, int (*)(FILE*)>;
KoMemoryFile KoOpenMemory(const std::vector<char>& bytes);

// --- SDIF ---

// A matrix to write into a test file: values row by row, stored as float32
// or float64; the bytes of `text` for any other data type.
struct KoTestMatrix {
    std::string type;
    int32_t dataType;
    int32_t rows;
    int32_t columns;
    std::vector<double> values;
    std::string text;
};

KoBytes KoSDIFHeader(int32_t size = 8, int32_t version = 3, int32_t typesVersion = 1);
void KoAppendSDIFFrame(KoBytes& bytes, const std::string& type, double time, int32_t stream,
                       const std::vector<KoTestMatrix>& matrices);
// One 1TRC-style float32 matrix of the frame's own type.
void KoAppendRows(KoBytes& bytes, const std::string& type, double time, int32_t stream, int32_t columns,
                  const std::vector<double>& values);

// The frames of an SDIF file as the byte layer reads them.
struct KoSDIFFrameDump {
    std::string type;
    double time;
    int32_t stream;
    int32_t rows;
    int32_t columns;
    std::vector<float> values;  // of the first matrix, float32 only
};
std::vector<KoSDIFFrameDump> KoDumpSDIF(const std::string& path);

// --- ATS ---

// One ATS frame: a time and per partial slot (amplitude, frequency, phase);
// types 5 and 6 use time as each record's time.
struct KoATSFrame {
    double time;
    std::vector<std::vector<double>> slots;
};
KoBytes KoATSFile(int type, int partials, const std::vector<KoATSFrame>& frames, bool bigEndian);

// --- SNDAN ---

struct KoSNDANHeader {
    std::string type = "MQ";
    float srate = 44100, fa = 100, dt = 0.01f, smax = 1;
    int32_t fftlen = 1024, nhar = 0, npts = 0;
};
KoBytes KoSNDANFile(const KoSNDANHeader& header);
// The header of an AN file of the layout `type`.
KoSNDANHeader KoANHeader(const std::string& type, int32_t harmonics, int32_t frames, int32_t fftlen = 64);

// --- Sets ---

// A partial of `width` values per point from its points.
std::unique_ptr<Ko_Par> KoMakePartial(int32_t width, const std::vector<std::vector<float>>& points);
// A set owning the partials, with statistics and time index current.
std::unique_ptr<Ko_ParSet> KoMakeSet(std::vector<std::unique_ptr<Ko_Par>> partials);
// n points from `start` every `step` s at frequency f (+ point index) and
// amplitude 0.1, phase 0.5, noise 0.25 as the width allows.
std::unique_ptr<Ko_Par> KoMakeRamp(int32_t width, int n, float start, float step, float f);

std::vector<std::vector<float>> KoPointsOf(const Ko_Par& partial);
// All partials' points, in set order.
std::vector<std::vector<std::vector<float>>> KoPointsOf(const Ko_ParSet& set);
