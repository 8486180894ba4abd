/*
 * Checks KoFastSinCos, which fills cosine and sine arrays from an array of float angles, against
 * std::cos and std::sin taken in double. It also checks that NaN, infinite and very large angles
 * come out as the angle zero.
 */
#include "synth/KoFastSinCos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(FastSinCosTest, WithinTwoToTheMinus23OfTheTrueValues)
{
    // The fixed cases cover signed zero, a tiny angle, multiples of pi/4, and magnitudes up to
    // 9.9e8 that must still reduce correctly, while 1e9 in the next test counts as unusable.
    std::vector<float> angles = {0.0f, -0.0f, 1e-30f, 0.7853982f, 1.5707964f, 3.1415927f, -3.1415927f, 4.712389f,
                                 6.2831855f, 10000.0f, -10000.0f, 123456.7f, 9.9e8f, -9.9e8f};
    // A fixed seed keeps the 40000 random angles the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> engine(-12000.0f, 12000.0f);  // the engine folds phases beyond 10000
    std::uniform_real_distribution<float> small(-4.0f, 4.0f);
    for (int i = 0; i < 20000; ++i) {
        angles.push_back(engine(random));
        angles.push_back(small(random));
    }
    std::vector<float> cosines(angles.size()), sines(angles.size());
    KoFastSinCos(angles.data(), int(angles.size()), cosines.data(), sines.data());
    for (size_t i = 0; i < angles.size(); ++i) {
        const double angle = angles[i];
        // 1.2e-7 is just above 2^-23 (about 1.19e-7), the bound the test name states.
        ASSERT_NEAR(cosines[i], std::cos(angle), 1.2e-7) << angle;
        ASSERT_NEAR(sines[i], std::sin(angle), 1.2e-7) << angle;
    }
}

TEST(FastSinCosTest, UnusableAnglesGiveTheAngleZero)
{
    const float angles[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e9f, -3e20f};
    float cosines[5], sines[5];
    KoFastSinCos(angles, 5, cosines, sines);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cosines[i], 1.0f) << angles[i];
        EXPECT_EQ(sines[i], 0.0f) << angles[i];
    }
}

}
