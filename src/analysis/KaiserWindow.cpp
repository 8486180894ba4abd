#include "analysis/KaiserWindow.h"

#include <climits>
#include <cmath>

double KaiserWindow::computeShape(double attenuation)
{
    if (attenuation > 60.0)
        return 0.12438 * (attenuation + 6.3);
    if (attenuation > 13.26)
        return 0.76609 * std::pow(attenuation - 13.26, 0.4) + 0.09834 * (attenuation - 13.26);
    return 0.0;
}

int KaiserWindow::computeLength(double width, double alpha)
{
    const double length = 1.0 + 2.0 * std::sqrt(alpha * alpha + M_PI * M_PI) / (M_PI * width);
    if (std::isnan(length))
        return 0;
    if (length >= double(INT_MAX))
        return INT_MAX;
    if (length <= double(INT_MIN))
        return INT_MIN;
    return int(length);
}

void KaiserWindow::create(std::vector<double>& window, double alpha)
{
    const size_t n = window.size();
    if (n == 0)
        return;
    if (n == 1) {
        window[0] = 1.0;
        return;
    }
    const double centre = double(n - 1) / 2.0;
    const double denominator = zeroethOrderBessel(alpha);
    for (size_t i = 0; i < n; ++i) {
        const double x = (double(i) - centre) / centre;
        // 1 - x^2 can come out a hair below 0 at the ends.
        const double root = std::sqrt(std::fmax(0.0, 1.0 - x * x));
        window[i] = zeroethOrderBessel(alpha * root) / denominator;
    }
}

double KaiserWindow::zeroethOrderBessel(double x)
{
    const double half = x / 2.0;
    double sum = 1.0;
    double term = 0.0;
    int k = 0;
    // Written as "go on while the term is large" so that a NaN ends the series
    // instead of looping for ever; the magnitude keeps odd terms of a negative
    // x from ending it at once (I0 is even).
    do {
        ++k;
        term = std::pow(half, k) / factorial(k);
        sum += term * term;
    } while (std::fabs(term) > 1e-6 * sum);
    return sum;
}

double KaiserWindow::factorial(double p)
{
    double result = 1.0;
    for (double factor = p; factor > 1.0; factor -= 1.0)
        result *= factor;
    return result;
}
