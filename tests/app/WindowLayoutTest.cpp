// Where things go in the window: a button's caption broken into lines as the
// platform's buttons break it, the find window beside the main window.
#include "app/CaptionLines.h"
#include "app/WindowLayout.h"

#include <gtest/gtest.h>

namespace bestitem {
namespace {

// A character a unit wide, a Chinese character (three UTF-8 bytes) two.
int units(std::string_view text) {
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        width += length == 1 ? 1 : 2;
        at += length;
    }
    return width;
}

TEST(CaptionLines, BreakAtTheWidestRunOfSpacesThatLetsBothHalvesFit) {
    using Lines = std::vector<std::string>;
    const std::string save = "     设置完毕     保  存";  // 5 + 8 + 5 + 2 + 2 + 2 = 24 units
    const std::pair<int, Lines> cases[] = {
        {24, {"设置完毕     保  存"}},  // it fits, leading spaces and all
        {23, {"设置完毕", "保  存"}},   // not: at the widest run, as designed
        {13, {"设置完毕", "保  存"}},   // the leading spaces count on the first line
        {9, {"设置完毕", "保 存"}},     // word by word when no run gives two lines that fit
    };
    for (const auto& [width, lines] : cases) {
        EXPECT_EQ(captionLines(save, width, units), lines) << width;
    }
    EXPECT_EQ(captionLines("打开数据库导出的DB物品文件", 10, units),
              Lines{"打开数据库导出的DB物品文件"});  // no space: one line, even too long
    EXPECT_TRUE(captionLines("   ", 10, units).empty());
}

// The find window covers none of the main window where the screen has room.
TEST(BesideWindow, RightLeftBelowAboveOrACorner) {
    using layout::Rect;
    const Rect screen{0, 0, 1920, 1080};
    const std::pair<Rect, Rect> cases[] = {
        {{100, 100, 573, 515}, {673, 100, 400, 150}},    // to the right
        {{1400, 100, 500, 515}, {1000, 100, 400, 150}},  // no room right: left
        {{0, 100, 1920, 515}, {0, 615, 400, 150}},       // as wide as the screen: below
        {{0, 500, 1920, 580}, {0, 350, 400, 150}},       // and at the bottom: above
        {{0, 0, 1920, 1080}, {1520, 930, 400, 150}},     // filling it: a corner
        {{100, 1000, 573, 515}, {673, 930, 400, 150}},   // a low window: the top stays on screen
    };
    for (const auto& [main, expected] : cases) {
        EXPECT_EQ(layout::besideWindow(main, 400, 150, screen), expected)
            << main.left << "," << main.top;
    }
}

// A report fits its room: the details box gives up height first, down to its
// least; then the text scrolls.
TEST(ReportHeights, TheDetailsShrinkFirstThenTheTextScrolls) {
    struct Case {
        int textNeeds;
        int available;
        layout::ReportHeights expected;
    };
    // Margins 10, buttons 20: 60 fixed; details want 140, keep at least 50.
    const Case cases[] = {
        {100, 1000, {100, 140, 300, false}},  // room for all
        {100, 250, {100, 90, 250, false}},    // details shorter
        {100, 200, {90, 50, 200, true}},      // details at their least, the text scrolls
        {900, 200, {90, 50, 200, true}},      // a long text alike
    };
    for (const Case& c : cases) {
        const layout::ReportHeights got =
            layout::reportHeights(c.textNeeds, 140, 50, 10, 20, c.available);
        EXPECT_EQ(got.text, c.expected.text) << c.textNeeds << " in " << c.available;
        EXPECT_EQ(got.details, c.expected.details) << c.textNeeds << " in " << c.available;
        EXPECT_EQ(got.client, c.expected.client) << c.textNeeds << " in " << c.available;
        EXPECT_EQ(got.textScrolls, c.expected.textScrolls) << c.textNeeds << " in " << c.available;
        EXPECT_LE(got.client, c.available);
    }
}

// The main window opens centred where it fits the work area, else moved and
// cut to it.
TEST(OpeningPlace, CentredWhereItFitsElseWithinTheWorkArea) {
    using layout::Rect;
    struct Case {
        Rect screen;
        Rect workArea;
        int width;
        int height;
        Rect expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 573, 515, {673, 282, 573, 515}},
        // 120 DPI on 1366×768: centred, inside the work area above the task bar
        {{0, 0, 1366, 768}, {0, 0, 1366, 728}, 716, 643, {325, 62, 716, 643}},
        // 144 DPI on 1366×768: too tall; cut to the work area, at its top
        {{0, 0, 1366, 768}, {0, 0, 1366, 728}, 859, 772, {253, 0, 859, 728}},
        // 192 DPI on 1600×1000 with a task bar on top
        {{0, 0, 1600, 1000}, {0, 40, 1600, 960}, 1146, 1030, {227, 40, 1146, 960}},
    };
    for (const Case& c : cases) {
        const Rect got = layout::openingPlace(c.width, c.height, c.screen, c.workArea);
        EXPECT_EQ(got, c.expected) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace bestitem
