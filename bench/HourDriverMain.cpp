// korvo_hour_driver: the programs bench/hour.sh runs besides korvo-cli.
//   korvo_hour_driver sound OUT.wav SECONDS dense|noisy
//       the analysis benchmark's dense sound (or its noisy variant), any length
//   korvo_hour_driver open FILE.sdif     (under a display)
//   korvo_hour_driver remove-half        (under a display)
//       the application driven, its figures as FIGURE lines (HourDriver.h)

#include "HourDriver.h"

#include "KoBenchApp.h"
#include "KoTestSounds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

void KoPrintFigure(const std::string& what, double value, const std::string& unit, const std::string& goal)
{
    // Counts and large times whole, ratios and small times to two places.
    const int places = std::abs(value) >= 100 ? 0 : 2;
    std::printf("FIGURE\t%s\t%.*f\t%s\t%s\n", what.c_str(), places, value, unit.c_str(), goal.c_str());
    std::fflush(stdout);
}

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: korvo_hour_driver sound OUT.wav SECONDS dense|noisy\n"
                         "       korvo_hour_driver open FILE.sdif\n"
                         "       korvo_hour_driver remove-half\n");
    return 2;
}

int MakeSound(const std::string& out, int seconds, const std::string& kind)
{
    if (seconds <= 0 || (kind != "dense" && kind != "noisy"))
        return Usage();
    return KoMakeDenseSound(out, seconds, kind == "noisy" ? KoDenseNoise::kStrong : KoDenseNoise::kQuiet) ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "sound" && argc == 5)
        return MakeSound(argv[2], std::atoi(argv[3]), argv[4]);
    if (command == "open" && argc == 3)
        return KoRunInApplication(argv[0], [&] { return KoRunHourDocument(argv[2]); });
    if (command == "remove-half" && argc == 2)
        return KoRunInApplication(argv[0], [] { return KoRunHalfRemoval(); });
    return Usage();
}
