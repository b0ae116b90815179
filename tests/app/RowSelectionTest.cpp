// The selection bitmap against a plain vector of flags, over changes that
// start and end on every side of a word's edge.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/RowSelection.h"

namespace bestitem {
namespace {

// Drives a RowSelection and a vector<bool> with the same random ranges over 300 rows, and after
// every step checks that contains, rows, count, first and assign agree with the vector.
TEST(RowSelection, AgreesWithAPlainFlagPerRow) {
    // The fixed seed replays the same 3000 steps on every run, so a reported step number
    // reproduces a failure.
    std::mt19937 random(7);
    RowSelection selection;
    // Holds the snapshot taken in case 4, which case 3 copies ranges back from; expectedBefore
    // mirrors it.
    RowSelection before;
    std::vector<bool> expected(300, false);
    std::vector<bool> expectedBefore(300, false);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t a = random() % 300;
        const std::size_t b = random() % 300;
        // Ordering a and b gives an inclusive range with first <= last; when a equals b, one row
        // changes.
        const std::size_t first = std::min(a, b);
        const std::size_t last = std::max(a, b);
        switch (random() % 6) {
            case 0:
                selection.change(first, last, RowSelection::Change::Select);
                for (std::size_t row = first; row <= last; ++row)
                    expected[row] = true;
                break;
            case 1:
                selection.change(first, last, RowSelection::Change::Deselect);
                for (std::size_t row = first; row <= last; ++row)
                    expected[row] = false;
                break;
            case 2:
                selection.change(first, last, RowSelection::Change::Toggle);
                for (std::size_t row = first; row <= last; ++row)
                    expected[row] = !expected[row];
                break;
            case 3:
                // Restores only rows first..last from the snapshot and leaves the rows outside the
                // range as they are.
                selection.copyRange(before, first, last);
                for (std::size_t row = first; row <= last; ++row)
                    expected[row] = expectedBefore[row];
                break;
            case 4:
                before = selection;
                expectedBefore = expected;
                break;
            default:
                // Only the default branch (one step in six) can clear, and only one time in
                // twenty, so about one step in 120 clears and selections build up between clears.
                if (random() % 20 == 0) {
                    selection.clear();
                    expected.assign(300, false);
                }
                break;
        }
        std::vector<std::size_t> rows;
        for (std::size_t row = 0; row < 300; ++row) {
            ASSERT_EQ(selection.contains(row), expected[row]) << "step " << step << " row " << row;
            if (expected[row]) {
                rows.push_back(row);
            }
        }
        const LargeVector<std::size_t> listed = selection.rows();
        // rows() must list the selected rows in ascending order, as the scan above collects them.
        ASSERT_EQ(std::vector<std::size_t>(listed.begin(), listed.end()), rows);
        ASSERT_EQ(selection.count(), rows.size());
        // first() is empty exactly when nothing is selected; otherwise it is the lowest selected
        // row.
        ASSERT_EQ(selection.first(), rows.empty() ? std::nullopt : std::optional(rows.front()));
        RowSelection assigned;
        assigned.assign(rows);
        // Building a selection from the sorted row list must give one equal to the selection
        // reached through the changes.
        ASSERT_TRUE(assigned == selection) << "step " << step;
    }
}

}  // namespace
}  // namespace bestitem
