#include "KoCliRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

using CliF0 = KoCliTest;

struct F0Line {
    double time, hz, confidence;
};

std::vector<F0Line> ReadF0(const std::string& text)
{
    std::vector<F0Line> lines;
    std::istringstream in(text);
    F0Line line{};
    while (in >> line.time >> line.hz >> line.confidence)
        lines.push_back(line);
    return lines;
}

TEST_F(CliF0, WritesOneLinePerHopWithTheMissingFundamental)
{
    // Document(): 220, 440 and 660 Hz starting 0.2 s apart, each 0.79 s
    // long: 220 Hz is the fundamental up to 0.99 s, from 0.79 s missing,
    // then 660 Hz sounds alone. No hop is given, so the track has one line
    // per 10 ms.
    const std::string out = dir.File("f0.txt");
    const CliRun run = Run("f0 -q " + Q(Document("doc.sdif")) + " -o " + Q(out));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<F0Line> lines = ReadF0(KoReadFileText(out));
    ASSERT_EQ(lines.size(), 120u);  // 0 ... 1.19 s
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_NEAR(lines[k].time, 0.01 * double(k), 1e-5);
        const double t = lines[k].time;
        if (t < 0.98) {
            EXPECT_NEAR(lines[k].hz, 220, 0.01) << t;
        }
        if (t > 1.0) {
            EXPECT_NEAR(lines[k].hz, 660, 0.01) << "660 Hz alone is its own fundamental at " << t;
        }
        EXPECT_TRUE(lines[k].hz == 0 || lines[k].confidence >= 0.8) << t;
    }
}

TEST_F(CliF0, UsageAndReadErrors)
{
    EXPECT_EQ(Run("f0 " + Q(Document("doc.sdif"))).status, 2);
    EXPECT_EQ(Run("f0 -q " + Q(dir.File("gone.sdif")) + " -o " + Q(dir.File("f0.txt"))).status, 1);
    EXPECT_EQ(Run("f0 -q " + Q(Document("doc.sdif")) + " -o " + Q(dir.File("no/such/dir/f0.txt"))).status, 1);
}

}
