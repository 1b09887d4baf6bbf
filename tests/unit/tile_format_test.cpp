/*
 * Tests the mode dialog's model of a tile format. MODE_CHOICES gives each radio button a label and
 * a group: 0 for depth, 1 for tile size and 2 for Normal or Snes order. apply_mode_choices writes
 * the settings of every selected button into a format, and mode_choices_of turns a format back
 * into a selection. The tests check that each button writes only its own fields, that a row lower
 * in the table wins when a group has two selections, and that mode_choices_of followed by
 * apply_mode_choices returns each format the dialog can make, extra layouts included.
 */
#include "tileview/tile_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Compares only the five fields the basic buttons set; extra is left out, so tests that care about
// it check it on its own.
bool same(const TileFormat& a, const TileFormat& b) {
    return a.bpp == b.bpp && a.packed == b.packed && a.snes == b.snes && a.width == b.width &&
           a.height == b.height;
}

// Turns a list of choices into the one-bool-per-choice array apply_mode_choices takes; the array
// is indexed by choice, so the list's order is lost and a choice listed twice counts once.
TileFormat apply(TileFormat format, std::initializer_list<ModeChoice> choices) {
    bool selected[MODE_CHOICE_COUNT] = {};
    for (ModeChoice choice : choices)
        selected[choice] = true;
    return apply_mode_choices(format, selected);
}

TEST(TileFormat, LabelsAndGroupsOfTheRadioButtons) {
    struct Case {
        ModeChoice choice;
        const char* label;
        int group;
    };
    const Case cases[] = {
        {MODE_1BPP, "  2 Colour (1bpp)", 0},
        {MODE_2BPP, "  4 Colour (2bpp)", 0},
        {MODE_4BPP, " 16 Colour (4bpp)", 0},
        {MODE_8BPP, "256 Colour (8bpp)", 0},
        {MODE_1PLANE, "  2 Colour (1plane)", 0},
        {MODE_2PLANES, "  4 Colour (2planes)", 0},
        {MODE_4PLANES, " 16 Colour (4planes)", 0},
        {MODE_8PLANES, "256 Colour (8planes)", 0},
        {MODE_8X8, "8x8", 1},
        {MODE_8X16, "8x16", 1},
        {MODE_16X8, "16x8", 1},
        {MODE_16X16, "16x16", 1},
        {MODE_NORMAL, "Normal", 2},
        {MODE_SNES, "Snes", 2},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(MODE_CHOICES[c.choice].label, c.label) << c.choice;
        EXPECT_EQ(MODE_CHOICES[c.choice].group, c.group) << c.label;
    }
}

// Starting from values no button sets shows which settings each button writes.
TEST(TileFormat, EachChoiceSetsOnlyItsOwnSettings) {
    // Each field starts at a value that no row writes (bpp 3, packed 5, snes 7, 24x32), so a field
    // still holding it in an expected row shows that choice left it alone.
    const TileFormat base = {3, 5, 7, 24, 32};
    struct Case {
        ModeChoice choice;
        TileFormat expected;
    };
    // Depth rows write bpp and packed (1 for the bpp column, 0 for the planes column), size rows
    // write width and height, and order rows write snes.
    const Case cases[] = {
        {MODE_1BPP, {1, 1, 7, 24, 32}},    {MODE_2BPP, {2, 1, 7, 24, 32}},
        {MODE_4BPP, {4, 1, 7, 24, 32}},    {MODE_8BPP, {8, 1, 7, 24, 32}},
        {MODE_1PLANE, {1, 0, 7, 24, 32}},  {MODE_2PLANES, {2, 0, 7, 24, 32}},
        {MODE_4PLANES, {4, 0, 7, 24, 32}}, {MODE_8PLANES, {8, 0, 7, 24, 32}},
        {MODE_8X8, {3, 5, 7, 8, 8}},       {MODE_8X16, {3, 5, 7, 8, 16}},
        {MODE_16X8, {3, 5, 7, 16, 8}},     {MODE_16X16, {3, 5, 7, 16, 16}},
        {MODE_NORMAL, {3, 5, 0, 24, 32}},  {MODE_SNES, {3, 5, 1, 24, 32}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(apply(base, {c.choice}), c.expected)) << MODE_CHOICES[c.choice].label;
}

TEST(TileFormat, InitialSelectionTurnsTheStartUpFormatIntoFourBits) {
    // With 4bpp, 8x8 and Normal selected on the 1bpp start-up format, only bpp changes, from 1 to
    // 4; the second check shows apply worked on a copy.
    const TileFormat applied = apply(TILE_FORMAT_AT_START, {MODE_4BPP, MODE_8X8, MODE_NORMAL});
    EXPECT_TRUE(same(applied, {4, 1, 0, 8, 8}));
    EXPECT_TRUE(same(TILE_FORMAT_AT_START, {1, 1, 0, 8, 8}));
}

TEST(TileFormat, OneChoicePerGroupSetsTheWholeFormat) {
    const TileFormat applied = apply(TILE_FORMAT_AT_START, {MODE_4PLANES, MODE_8X16, MODE_SNES});
    EXPECT_TRUE(same(applied, {4, 0, 1, 8, 16}));
}

// The table's order decides, not the order of selection.
TEST(TileFormat, LaterRowsOverwriteEarlierOnes) {
    // In each pair the row lower in the table wins whatever the list order: 8 planes over 2bpp,
    // Snes over Normal, and 16x16 over 8x16.
    EXPECT_TRUE(same(apply(TILE_FORMAT_AT_START, {MODE_8PLANES, MODE_2BPP}), {8, 0, 0, 8, 8}));
    EXPECT_TRUE(same(apply(TILE_FORMAT_AT_START, {MODE_SNES, MODE_NORMAL}), {1, 1, 1, 8, 8}));
    EXPECT_TRUE(same(apply(TILE_FORMAT_AT_START, {MODE_16X16, MODE_8X16}), {1, 1, 0, 16, 16}));
}

TEST(TileFormat, NothingSelectedLeavesTheFormat) {
    // An empty selection writes nothing, so every field keeps its input value.
    const TileFormat format = {2, 0, 1, 16, 8};
    EXPECT_TRUE(same(apply(format, {}), format));
}

// The extra layouts sit in the depth group: choosing one sets its depth and layout and
// leaves size and order; choosing a first-column depth again leaves the extra layout.
TEST(TileFormat, ExtraLayoutsAndTheFirstColumnReplaceEachOther) {
    struct Case {
        ModeChoice choice;
        // bpp is the depth the extra row writes; extra is the layout code it stores in the
        // format's extra field.
        int bpp, extra;
    } cases[] = {{MODE_NES, 2, EXTRA_NES},
                 {MODE_2BPP_REVERSED, 2, EXTRA_2BPP_REVERSED},
                 {MODE_4BPP_REVERSED, 4, EXTRA_4BPP_REVERSED},
                 {MODE_SNES_3BPP, 3, EXTRA_SNES_3BPP},
                 {MODE_SNES_8BPP, 8, EXTRA_SNES_8BPP}};
    for (const Case& c : cases) {
        EXPECT_EQ(MODE_CHOICES[c.choice].group, 0);
        // Starting from packed 1, snes 1 and 16x8 shows that an extra row writes only bpp and
        // extra; a 16x8 tile holds 16 * 8 * bpp / 8 = bpp * 16 bytes, for example 48 for the 3bpp
        // Snes layout.
        const TileFormat chosen = apply({1, 1, 1, 16, 8}, {c.choice});
        EXPECT_EQ(chosen.bpp, c.bpp) << MODE_CHOICES[c.choice].label;
        EXPECT_EQ(chosen.extra, c.extra) << MODE_CHOICES[c.choice].label;
        EXPECT_TRUE(same(chosen, {c.bpp, 1, 1, 16, 8})) << MODE_CHOICES[c.choice].label;
        EXPECT_EQ(tile_bytes(chosen), uint32_t(c.bpp * 16)) << MODE_CHOICES[c.choice].label;

        // snes 1 survives from the extra format, since only a depth and a size are chosen here.
        const TileFormat back = apply(chosen, {MODE_4PLANES, MODE_8X8});
        EXPECT_EQ(back.extra, EXTRA_NONE);
        EXPECT_TRUE(same(back, {4, 0, 1, 8, 8}));
    }
}

// Every format the dialog can make shows as one choice per group, and closing the dialog on
// that selection gives the same format back, whatever was in use before.
TEST(TileFormat, TheChoicesOfAFormatGiveItBack) {
    // Every field of unrelated differs from each format built below, so a match shows the
    // selection alone set it.
    const TileFormat unrelated = {3, 5, 7, 24, 32};
    for (int bpp : {1, 2, 4, 8})
        for (int packed : {0, 1})
            for (int snes : {0, 1})
                for (int width : {8, 16})
                    for (int height : {8, 16}) {
                        const TileFormat format = {bpp, packed, snes, width, height};
                        bool selected[MODE_CHOICE_COUNT];
                        // selected is left uninitialised and every entry is read afterwards, so
                        // mode_choices_of has to write each entry, true or false.
                        mode_choices_of(format, selected);
                        // Adding the bools of each group counts its selections; every group must
                        // end with exactly one.
                        int per_group[3] = {};
                        for (int choice = 0; choice < MODE_CHOICE_COUNT; ++choice)
                            per_group[MODE_CHOICES[choice].group] += selected[choice];
                        const std::string name =
                            std::to_string(bpp) + (packed ? "bpp " : "planes ") +
                            (snes ? "Snes " : "Normal ") + std::to_string(width) + "x" +
                            std::to_string(height);
                        EXPECT_EQ(per_group[0], 1) << name;
                        EXPECT_EQ(per_group[1], 1) << name;
                        EXPECT_EQ(per_group[2], 1) << name;
                        EXPECT_TRUE(same(apply_mode_choices(unrelated, selected), format)) << name;
                    }
}

TEST(TileFormat, TheStartUpFormatShowsAsOneBitPacked) {
    bool selected[MODE_CHOICE_COUNT];
    mode_choices_of(TILE_FORMAT_AT_START, selected);
    for (int choice = 0; choice < MODE_CHOICE_COUNT; ++choice)
        EXPECT_EQ(selected[choice],
                  choice == MODE_1BPP || choice == MODE_8X8 || choice == MODE_NORMAL)
            << MODE_CHOICES[choice].label;
}

// A setting no choice stands for leaves its group without a selection.
TEST(TileFormat, AFormatNoChoiceMatchesSelectsNothingInItsGroup) {
    bool selected[MODE_CHOICE_COUNT];
    // bpp 3 with packed 1 and no extra matches no depth row, so the depth group is all false while
    // 16x8 and Normal are still selected.
    mode_choices_of({3, 1, 0, 16, 8}, selected);
    for (int choice = 0; choice < MODE_CHOICE_COUNT; ++choice)
        EXPECT_EQ(selected[choice], choice == MODE_16X8 || choice == MODE_NORMAL)
            << MODE_CHOICES[choice].label;
}

// An extra layout shows as its own choice in the depth group; closing the dialog on it gives
// the format back, packed aside, which an extra layout does not look at.
TEST(TileFormat, TheChoicesOfAnExtraLayoutGiveItBack) {
    const TileFormat unrelated = {3, 5, 7, 24, 32};
    // The rows from FIRST_EXTRA_CHOICE to the end of the table are the extra layouts; each builds
    // its format from its own bpp and extra.
    for (int choice = FIRST_EXTRA_CHOICE; choice < MODE_CHOICE_COUNT; ++choice) {
        const ModeChoiceRow& row = MODE_CHOICES[choice];
        TileFormat format = {row.bpp, 0, 1, 16, 8};
        format.extra = row.extra;
        bool selected[MODE_CHOICE_COUNT];
        mode_choices_of(format, selected);
        for (int other = 0; other < MODE_CHOICE_COUNT; ++other)
            EXPECT_EQ(selected[other], other == choice || other == MODE_16X8 || other == MODE_SNES)
                << row.label << ": " << MODE_CHOICES[other].label;
        // No selected row writes packed, so back keeps unrelated's 5; it is copied over before
        // comparing.
        TileFormat back = apply_mode_choices(unrelated, selected);
        EXPECT_EQ(back.extra, format.extra) << row.label;
        back.packed = format.packed;
        EXPECT_TRUE(same(back, format)) << row.label;
    }
}

} // namespace
