#include "analysis/KoRealFFT.h"

#include "analysis/KoFFT.h"

#include <fftw3.h>

#include <algorithm>

KoRealFFT::KoRealFFT(int size) : mSize(size)
{
    if (size < 2 || size % 2 != 0)
        return;
    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    mInput = fftwf_alloc_real(size_t(size));
    mOutput = fftwf_alloc_real(size_t(size) + 2);
    if (!mInput || !mOutput)
        return;
    std::fill(mInput, mInput + size, 0.0f);
    // FFTW_PRESERVE_INPUT keeps the input intact, so a caller may change only
    // the part of it that differs between frames.
    mPlan = fftwf_plan_dft_r2c_1d(size, mInput, reinterpret_cast<fftwf_complex*>(mOutput),
                                  FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
}

KoRealFFT::~KoRealFFT()
{
    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    if (mPlan)
        fftwf_destroy_plan(static_cast<fftwf_plan>(mPlan));
    fftwf_free(mInput);
    fftwf_free(mOutput);
}

void KoRealFFT::Forward()
{
    fftwf_execute(static_cast<fftwf_plan>(mPlan));
}
