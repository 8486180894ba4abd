#pragma once

#include <cstdint>
#include <mutex>

// An in-place complex FFT of one size on a split pair of float arrays (real
// parts and imaginary parts, each `size` long), on FFTW single precision.
//
// Both directions are unscaled:
//   DFT:  X[k] = sum_n x[n] e^(-2 pi i k n / N)
//   IDFT: x[n] = sum_k X[k] e^(+2 pi i k n / N)   (N times the inverse)
// Bin k of the result is frequency k / N of the sample rate; bins above N / 2
// are the negative frequencies.
//
// The object owns a SIMD-aligned pair of work arrays, Real() and Imag(); the
// plans are made for exactly those arrays. Transforming them in place is the
// fast path; any other pair is copied in and out.
//
// Plans are made in the constructor under one process-wide planner lock
// (FFTW's planner is not thread-safe). DFT and IDFT take no lock and allocate
// nothing, so the audio thread may call them; one object must not be used by
// two threads at once.
//
// Planning: Measure times candidate algorithms (about a second for each
// direction of a 16384-point transform, once per size and process: later
// objects of the same size reuse what was learnt, and so do later runs once
// a wisdom file is in use, see KoFFTWisdom.h) for the fastest execution;
// Estimate plans at once, runs about half as fast at large sizes, and always
// picks the same algorithm, so its results are the same bit for bit in every
// run. Measured plans may differ from run to run in the last bits.
enum class KoFFTPlanning { Measure, Estimate };

class KoFFT {
public:
    // A size below 2 builds an object that is not Ready().
    explicit KoFFT(int size, KoFFTPlanning planning = KoFFTPlanning::Measure);
    ~KoFFT();

    KoFFT(const KoFFT&) = delete;
    KoFFT& operator=(const KoFFT&) = delete;

    bool Ready() const;
    int Size() const { return mSize; }
    int Log2Size() const { return mLog2Size; }

    float* Real() { return mReal; }
    float* Imag() { return mImag; }

    void DFT(float* real, float* imag);
    void IDFT(float* real, float* imag);

private:
    struct Plans;
    void Execute(void* plan, float* real, float* imag);

    int mSize = 0;
    int mLog2Size = 0;
    float* mReal = nullptr;
    float* mImag = nullptr;
    Plans* mPlans = nullptr;
};

// The one lock around FFTW's planner (plan creation and destruction), for
// every FFT object of the program.
std::mutex& KoFFTPlannerMutex();
