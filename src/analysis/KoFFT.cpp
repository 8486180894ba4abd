#include "analysis/KoFFT.h"

#include "analysis/KoFFTWisdom.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

std::mutex& KoFFTPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// FFTW lets a plan run on other arrays only if they keep the alignment and
// the real-to-imaginary distance of the planned ones, which arbitrary caller
// arrays do not. So the plans run on the object's own arrays only. Both parts
// live in one block (imaginary right after real), so every object of a size
// poses FFTW the same problem and reuses the wisdom of the first.
struct KoFFT::Plans {
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;  // the forward transform with the parts swapped
};

KoFFT::KoFFT(int size, KoFFTPlanning planning) : mSize(size)
{
    if (size < 2)
        return;
    while ((int64_t(1) << mLog2Size) < size)
        ++mLog2Size;

    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    mReal = fftwf_alloc_real(2 * size_t(size));
    if (!mReal)
        return;
    mImag = mReal + size;
    mPlans = new Plans;
    fftw_iodim dim{size, 1, 1};
    const unsigned flags = planning == KoFFTPlanning::Measure ? FFTW_MEASURE : FFTW_ESTIMATE;
    mPlans->forward = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, mReal, mImag, mReal, mImag, flags);
    mPlans->inverse = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, mImag, mReal, mImag, mReal, flags);
    if (planning == KoFFTPlanning::Measure)
        KoSaveNewFFTWisdom();
    std::fill(mReal, mReal + size, 0.0f);
    std::fill(mImag, mImag + size, 0.0f);
}

KoFFT::~KoFFT()
{
    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    if (mPlans) {
        if (mPlans->forward)
            fftwf_destroy_plan(mPlans->forward);
        if (mPlans->inverse)
            fftwf_destroy_plan(mPlans->inverse);
        delete mPlans;
    }
    fftwf_free(mReal);
}

bool KoFFT::Ready() const
{
    return mSize > 1 && mLog2Size > 0 && mReal && mImag && mPlans && mPlans->forward && mPlans->inverse;
}

void KoFFT::Execute(void* plan, float* real, float* imag)
{
    const size_t n = size_t(mSize);
    if (real != mReal)
        std::copy(real, real + n, mReal);
    if (imag != mImag)
        std::copy(imag, imag + n, mImag);
    fftwf_execute(static_cast<fftwf_plan>(plan));
    if (real != mReal)
        std::copy(mReal, mReal + n, real);
    if (imag != mImag)
        std::copy(mImag, mImag + n, imag);
}

void KoFFT::DFT(float* real, float* imag)
{
    Execute(mPlans->forward, real, imag);
}

void KoFFT::IDFT(float* real, float* imag)
{
    Execute(mPlans->inverse, real, imag);
}
