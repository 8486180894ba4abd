/*
 * Tests KaiserWindow's static helpers against precomputed reference values. It covers the shape
 * parameter in each attenuation range, window lengths at 44100 Hz, saturation of extreme lengths,
 * the I0 series and factorial, and the symmetry, centre and ends of created windows.
 */
#include "analysis/KaiserWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// One expected shape parameter for one stopband attenuation.
struct ShapeCase {
    double attenuation;  // dB
    double alpha;
};

// Reference values from the closed forms, evaluated independently.
const ShapeCase kShapes[] = {
    {90.0, 11.977794},            // the analysis's choice
    {60.0, 8.162197609094012},    // 60 is not above 60: the middle formula
    {50.0, 6.851448610502483},
    {13.26, 0.0},                 // the lower boundary belongs to "no window"
    {10.0, 0.0},
};

TEST(KaiserWindow, ShapeFollowsTheThreeRanges)
{
    for (const ShapeCase& c : kShapes)
        EXPECT_NEAR(KaiserWindow::computeShape(c.attenuation), c.alpha, 1e-9) << c.attenuation;
}

TEST(KaiserWindow, LengthForTheMinimumPitchesAt44100)
{
    const double alpha = KaiserWindow::computeShape(90.0);
    // Minimum pitch in Hz -> window length (main-lobe width is twice the pitch).
    const std::pair<double, int> cases[] = {{32.0, 5433}, {100.0, 1739}, {40.0, 4346}};
    for (const auto& [pitch, length] : cases)
        EXPECT_EQ(KaiserWindow::computeLength(2.0 * pitch / 44100.0, alpha), length) << pitch;
}

TEST(KaiserWindow, LengthsBeyondIntSaturateInsteadOfOverflowing)
{
    const double alpha = KaiserWindow::computeShape(90.0);
    // A tiny or zero width would need a length beyond INT_MAX, so INT_MAX is expected, while NaN
    // gives 0.
    EXPECT_EQ(KaiserWindow::computeLength(1e-30, alpha), INT_MAX);
    EXPECT_EQ(KaiserWindow::computeLength(0.0, alpha), INT_MAX);
    EXPECT_EQ(KaiserWindow::computeLength(NAN, alpha), 0);
}

TEST(KaiserWindow, BesselAndFactorial)
{
    // I0 to the series' own precision (terms stop below 1e-6 of the sum).
    const std::pair<double, double> bessel[] = {
        {0.0, 1.0}, {1.0, 1.2660658777520082}, {5.0, 27.23987182360445},
        {8.0, 427.56411572180474}, {11.977794, 18550.347221023214},
        {-5.0, 27.23987182360445},  // even function
    };
    for (const auto& [x, i0] : bessel)
        EXPECT_NEAR(KaiserWindow::zeroethOrderBessel(x) / i0, 1.0, 1e-8) << x;

    // Negative arguments give 1, the same as 0.
    const std::pair<double, double> factorials[] = {{-3.0, 1.0}, {0.0, 1.0}, {1.0, 1.0}, {5.0, 120.0},
                                                    {10.0, 3628800.0}};
    for (const auto& [p, value] : factorials)
        EXPECT_EQ(KaiserWindow::factorial(p), value) << p;
}

TEST(KaiserWindow, WindowIsSymmetricWithUnitCentreAndBesselEnds)
{
    const double alpha = KaiserWindow::computeShape(90.0);
    std::vector<double> window(5);
    KaiserWindow::create(window, alpha);
    // The centre is 1 and each end is 1 / I0(alpha), as the check on the 5433-sample window below
    // confirms.
    const double expected[] = {5.390734675126158e-05, 0.21631613100239697, 1.0, 0.21631613100239697,
                               5.390734675126158e-05};
    for (size_t i = 0; i < window.size(); ++i)
        EXPECT_NEAR(window[i] / expected[i], 1.0, 1e-8) << i;

    std::vector<double> analysis(5433);
    KaiserWindow::create(analysis, alpha);
    // An odd length has an exact centre sample, index 2716 of 5433, which must be exactly 1.
    EXPECT_EQ(analysis[2716], 1.0);
    EXPECT_NEAR(analysis.front() * KaiserWindow::zeroethOrderBessel(alpha), 1.0, 1e-12);
    // Symmetry is checked for exact equality, and ASSERT stops at the first mismatch instead of
    // reporting thousands.
    for (size_t i = 0; i < analysis.size() / 2; ++i)
        ASSERT_EQ(analysis[i], analysis[analysis.size() - 1 - i]) << i;

    // A one-sample window is just its centre, so the 7 becomes 1; an empty vector stays empty.
    std::vector<double> single(1, 7.0), empty;
    KaiserWindow::create(single, alpha);
    KaiserWindow::create(empty, alpha);
    EXPECT_EQ(single[0], 1.0);
    EXPECT_TRUE(empty.empty());
}

}
