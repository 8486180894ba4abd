/*
 * Fits linear-prediction coefficients by Burg's method and extrapolates a series with them. memcof
 * works on the data minus `mean`, building one reflection coefficient per stage from forward and
 * backward prediction errors and updating the earlier coefficients after it. LP_Analyze lends
 * memcof scratch arrays, and LP_PredictN runs the fitted predictor forward, feeding each
 * prediction back as the newest sample. Scratch belongs to the calling thread, so threads never
 * share it.
 */
#include "analysis/Ko_LPAnalyze.h"

#include <algorithm>
#include <vector>

namespace {

// The sums are combined as exactly four terms below, so this must stay 4.
constexpr int kLanes = 4;

struct LPWorkStorage {
    std::vector<float> forward;
    std::vector<float> backward;
    std::vector<float> previous;
    std::vector<float> state;
};

LPWorkStorage& WorkStorage()
{
    thread_local LPWorkStorage storage;
    return storage;
}

// Grows, never shrinks.
float* AtLeast(std::vector<float>& array, int size)
{
    if (array.size() < size_t(size))
        array.resize(size_t(size));
    return array.data();
}

}

bool memcof(const float* data, int n, float* d, int p, float* meanSquare, float* forwardArray,
            float* backwardArray, float* previousArray, float mean)
{
    // The arrays never overlap one another or the data; saying so lets the
    // compiler vectorise the updates.
    float* __restrict forward = forwardArray;
    float* __restrict backward = backwardArray;
    float* __restrict previous = previousArray;
    // Stage m uses n - m error pairs, so the last stage needs n > p to keep at least one.
    if (p < 1 || n <= p)
        return false;
    float power = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float x = data[i] - mean;
        power += x * x;
    }
    *meanSquare = power / float(n);
    // forward[j] = x[j], backward[j] = x[j + 1], j = 0 .. n - 2.
    for (int j = 0; j < n - 1; ++j) {
        forward[j] = data[j] - mean;
        backward[j] = data[j + 1] - mean;
    }
    // meanSquare starts as the variance about `mean`; each stage scales it by 1 - e², e.g. by 0.75
    // for e = 0.5.
    for (int stage = 1; stage <= p; ++stage) {
        // Four interleaved partial sums: independent additions pipeline (and
        // vectorise) where one running sum would wait on each addition.
        const int terms = n - stage;
        float numerators[kLanes] = {};
        float denominators[kLanes] = {};
        int term = 0;
        for (; term + kLanes <= terms; term += kLanes) {
            for (int lane = 0; lane < kLanes; ++lane) {
                const float f = forward[term + lane];
                const float b = backward[term + lane];
                numerators[lane] += f * b;
                denominators[lane] += f * f + b * b;
            }
        }
        // Fewer than four terms remain, so they spread over lanes 0 to 2 at most.
        for (int lane = 0; term < terms; ++term, ++lane) {
            numerators[lane] += forward[term] * backward[term];
            denominators[lane] += forward[term] * forward[term] + backward[term] * backward[term];
        }
        const float numerator = (numerators[0] + numerators[1]) + (numerators[2] + numerators[3]);
        const float denominator = (denominators[0] + denominators[1]) + (denominators[2] + denominators[3]);
        // Zero error energy, e.g. all data equal to `mean`, gives false with d only partly
        // written.
        if (denominator == 0.0f)
            return false;
        // Since 2fb <= f² + b², the reflection stays within [-1, 1].
        const float reflection = 2.0f * numerator / denominator;
        d[stage - 1] = reflection;
        *meanSquare *= 1.0f - reflection * reflection;
        // At stage 2 this gives d[0] = previous[0] * (1 - e).
        for (int i = 1; i < stage; ++i)
            d[i - 1] = previous[i - 1] - reflection * previous[stage - i - 1];
        // The last stage returns before updating, since no further stage reads the errors.
        if (stage == p)
            return true;
        std::copy(d, d + stage, previous);
        // f[j] -= e b[j] and b[j] = b[j + 1] - e f[j + 1], all from the values
        // before this update; a block's values are read before any is
        // written, which lets the block be computed as one vector.
        const int updates = n - stage - 1;
        int j = 0;
        for (; j + kLanes <= updates; j += kLanes) {
            float newForward[kLanes];
            float newBackward[kLanes];
            for (int lane = 0; lane < kLanes; ++lane) {
                newForward[lane] = forward[j + lane] - reflection * backward[j + lane];
                newBackward[lane] = backward[j + lane + 1] - reflection * forward[j + lane + 1];
            }
            for (int lane = 0; lane < kLanes; ++lane) {
                forward[j + lane] = newForward[lane];
                backward[j + lane] = newBackward[lane];
            }
        }
        for (; j < updates; ++j) {
            forward[j] -= reflection * backward[j];
            // forward[j + 1] and backward[j + 1] are still the values before this stage's update
            // when they are read here.
            backward[j] = backward[j + 1] - reflection * forward[j + 1];
        }
    }
    return true;
}

bool LP_Analyze(const float* data, int n, float* d, int p, float mean)
{
    LPWorkStorage& work = WorkStorage();
    // Only n - 1 entries are used; previous takes at most p - 1 entries, and d must hold p floats.
    float* forward = AtLeast(work.forward, n);
    float* backward = AtLeast(work.backward, n);
    float* previous = AtLeast(work.previous, p);
    float meanSquare = 0.0f;
    return memcof(data, n, d, p, &meanSquare, forward, backward, previous, mean);
}

void LP_PredictN(const float* data, int n, const float* d, int p, float* out, int k, float mean)
{
    // state[i] = y[t - 1 - i] - mean: newest first.
    float* state = AtLeast(WorkStorage().state, p);
    // Needs n >= p.
    for (int i = 0; i < p; ++i)
        state[i] = data[n - 1 - i] - mean;
    for (int step = 0; step < k; ++step) {
        float sum = 0.0f;
        for (int i = 0; i < p; ++i)
            sum += d[i] * state[i];
        // With p == 0 every output is `mean`.
        out[step] = sum + mean;
        if (p > 0) {
            // Shifts the state one place older and drops the oldest value; the new prediction
            // becomes the newest sample for the next step.
            std::copy_backward(state, state + p - 1, state + p);
            state[0] = sum;
        }
    }
}
