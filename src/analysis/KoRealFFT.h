#pragma once

// The forward FFT of a real signal of one size N, on FFTW single precision:
// X[k] = sum_n x[n] e^(-2 pi i k n / N), unscaled, for the bins k = 0 ... N/2
// (the others are their mirror images). It does the work of a complex FFT of
// real input in about half the time, which is what an analysis frame needs.
//
// The object owns the SIMD-aligned input (N floats) and output (N/2 + 1
// complex values, real and imaginary parts interleaved) it was planned for.
// The plan is made at once (no measuring), so every run gives the same
// results bit for bit. Main thread; planning takes the program's FFTW
// planner lock.
class KoRealFFT {
public:
    // A size below 2 or odd builds an object that is not Ready().
    explicit KoRealFFT(int size);
    ~KoRealFFT();

    KoRealFFT(const KoRealFFT&) = delete;
    KoRealFFT& operator=(const KoRealFFT&) = delete;

    bool Ready() const { return mPlan != nullptr; }
    int Size() const { return mSize; }

    float* Input() { return mInput; }
    // Bin k is Output()[2k] + i Output()[2k + 1], k = 0 ... N/2.
    const float* Output() const { return mOutput; }

    // Transforms Input() into Output(); Input() is left as it was.
    void Forward();

private:
    int mSize = 0;
    float* mInput = nullptr;
    float* mOutput = nullptr;
    void* mPlan = nullptr;
};
