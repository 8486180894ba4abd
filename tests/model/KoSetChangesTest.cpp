/*
 * Checks that a reader holding row numbers for a Ko_ParSet's partials can keep them right by
 * following the KoSetChanges steps between two looks. Each Reader keeps its own Look and a list of
 * rows with the partial it saw there. The look lambda takes the steps since that reader's last
 * look, shifts the seen rows and a sorted list of newly inserted rows through every removal and
 * insertion, then checks the result against the set. Random appends, takes, removals and
 * insertions, seeded by the test parameter, run between looks.
 */
#include "KoModelFixtures.h"
#include "model/Ko_ParSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// What a reader holds of a set: a row for each partial it has seen.
struct Seen {
    // The row where the reader expects this partial now; the KoFollow helpers shift it through
    // rowOf.
    int32_t row = 0;
    const Ko_Par* partial = nullptr;
};

class KoSetChangesTest : public testing::TestWithParam<unsigned> {};

// Random runs of appends, takes, removals and insertions in one pass, looked
// at by two readers at different times: following the steps, each reader
// finds every partial it saw where the set now holds it, and the rows put in
// are exactly the partials it has not seen.
TEST_P(KoSetChangesTest, ReadersFollowRowsTakenOutAndPutIn)
{
    std::mt19937 random(GetParam());
    Ko_ParSet set(0, false);  // the test keeps every partial, so no address comes back
    // Holds every partial made for the whole test, so the pointers readers compare stay valid
    // after the set drops a partial.
    std::vector<std::unique_ptr<Ko_Par>> made;
    const auto make = [&] {
        made.push_back(MakeRamp(2, 0, 0.1f, 100));
        return made.back().get();
    };
    for (int i = 0; i < 50; ++i)
        set.AppendElem(make());

    struct Reader {
        KoSetChanges::Look look;
        std::vector<Seen> seen;
    };
    Reader readers[2];
    const auto look = [&](Reader& reader) {
        std::vector<KoSetChanges::Step> steps;
        const auto rowOf = [](Seen& s) -> int32_t& { return s.row; };
        // When Take gives no steps to follow, the reader drops what it knew and starts over from
        // the set's current rows.
        if (!set.changes.Take(reader.look, steps)) {
            reader.seen.clear();
            for (int32_t i = 0; i < set.PartialCount(); ++i)
                reader.seen.push_back({i, set.Partial(i)});
            return;
        }
        // Rows put in since the last look, kept sorted; later steps in the same batch shift them
        // just like the seen rows.
        std::vector<int32_t> inserted;
        for (const KoSetChanges::Step& step : steps) {
            if (step.kind == KoSetChanges::Kind::kRemoved) {
                KoFollowRemoved(reader.seen, step.runs, rowOf);
                KoFollowRemoved(inserted, step.runs, [](int32_t& row) -> int32_t& { return row; });
            } else if (step.kind == KoSetChanges::Kind::kInserted) {
                // Earlier inserted rows are shifted before this step's rows are added, so new rows
                // are never shifted by their own insertion.
                KoFollowInserted(reader.seen, step.runs, rowOf);
                KoFollowInserted(inserted, step.runs, [](int32_t& row) -> int32_t& { return row; });
                for (const KoSetChanges::Run& run : step.runs)
                    for (int32_t i = run.first; i < run.first + run.count; ++i)
                        inserted.insert(std::upper_bound(inserted.begin(), inserted.end(), i), i);
            }
        }
        // Every partial the reader saw must sit exactly at the row it followed to.
        for (const Seen& s : reader.seen)
            ASSERT_EQ(set.Partial(s.row), s.partial) << "row " << s.row;
        for (const int32_t i : inserted)
            reader.seen.push_back({i, set.Partial(i)});
        // Seen rows plus inserted rows, sorted, must cover each row of the set once and match its
        // partial.
        std::sort(reader.seen.begin(), reader.seen.end(), [](const Seen& a, const Seen& b) { return a.row < b.row; });
        ASSERT_EQ(reader.seen.size(), size_t(set.PartialCount()));
        for (int32_t i = 0; i < set.PartialCount(); ++i)
            ASSERT_EQ(reader.seen[size_t(i)].partial, set.Partial(i)) << "row " << i;
    };
    look(readers[0]);
    look(readers[1]);

    // Reader 0 looks after every round, reader 1 only when round % 3 == 0, so reader 1 must follow
    // up to three rounds of steps at once.
    for (int round = 0; round < 60; ++round) {
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const int32_t n = set.PartialCount();
            switch (random() % 4) {
            case 0:
                set.AppendElem(make());
                break;
            case 1:
                if (n > 0)
                    set.TakePartial(int32_t(random() % uint32_t(n)));
                break;
            case 2: {
                std::vector<int32_t> rows;
                // Each row is picked with a chance of 1 in 5, in ascending order; the list may be
                // empty.
                for (int32_t i = 0; i < n; ++i)
                    if (random() % 5 == 0)
                        rows.push_back(i);
                set.RemoveRows(rows);
                break;
            }
            default: {
                std::vector<std::pair<int32_t, Ko_Par*>> rows;
                // The bound grows by one with each row picked, so a row may be chosen past n, up
                // to the end of the set as lengthened by the rows picked before it.
                for (int32_t i = 0; i <= n + int32_t(rows.size()); ++i)
                    if (random() % 6 == 0)
                        rows.emplace_back(i, make());
                set.InsertRows(rows);
                break;
            }
            }
        }
        look(readers[0]);
        if (round % 3 == 0)
            look(readers[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, KoSetChangesTest, testing::Values(1u, 2u, 3u, 4u));

}
