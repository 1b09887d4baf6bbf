#include "text/script_insert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/text_table_fixture.h"

namespace {

const char TABLE[] = "41=A\n42=B\n43=C\n44=D\n45=E\n20= \n/00\n*0A\n";

// A linear image: a table of three 2-byte little-endian pointers at 0, the strings "AB",
// "CD", "E" at 0x10, 0x13 and 0x16 (each ended by 00), then 0x11 bytes of 0xEE.
std::vector<uint8_t> image() {
    std::vector<uint8_t> rom = {0x10, 0x00, 0x13, 0x00, 0x16, 0x00};
    rom.resize(0x10, 0xEE);
    const uint8_t strings[] = {0x41, 0x42, 0x00, 0x43, 0x44, 0x00, 0x45, 0x00};
    rom.insert(rom.end(), strings, strings + sizeof strings);
    rom.resize(0x29, 0xEE);
    return rom;
}

PointerTable linear_pointers(const std::vector<uint8_t>& rom) {
    return {make_address_map(MAP_LINEAR, rom.data(), rom.size(), 0, 0), {2, POINTER_LITTLE}, 0, 3};
}

std::vector<ScriptString> script_of(const TextTable& table, const std::string& text) {
    std::vector<ScriptString> strings;
    std::string error;
    EXPECT_TRUE(parse_script(text, table, &strings, &error)) << error;
    return strings;
}

TEST(ScriptInsert, AnUnchangedDumpGivesTheSameBytes) {
    // "AB" is one key of two bytes and two of one; "A" is 41 and 61: a string left as it was
    // keeps its bytes whichever the encoder would choose.
    const TextTable table = table_of(std::string(TABLE) + "4142=AB\n61=A\n");
    std::vector<uint8_t> rom = image();
    rom[0x16] = 0x61;
    const PointerTable pointers = linear_pointers(rom);
    std::vector<uint32_t> targets;
    std::string error;
    ASSERT_TRUE(read_pointer_targets(rom.data(), rom.size(), pointers, &targets, &error)) << error;
    EXPECT_EQ(targets, (std::vector<uint32_t>{0x10, 0x13, 0x16}));
    const std::string script =
        format_script(table, dump_pointed_strings(table, rom.data(), rom.size(), targets));
    EXPECT_EQ(script, "@000010 #0\nAB\n@000013 #1\nCD\n@000016 #2\nA\n");
    std::vector<uint8_t> out;
    ASSERT_TRUE(insert_script(table, script_of(table, script), &pointers, rom.data(), rom.size(),
                              &out, &error))
        << error;
    EXPECT_EQ(out, rom);

    // The same for a range of the file, without pointers: the table and the strings.
    const std::string range =
        format_script(table, dump_strings(table, rom.data(), rom.size(), 0, 0x20));
    EXPECT_EQ(range.rfind("@000000\n<$10>\n@000002\n<$13>\n@000004\n<$16>\n@000006\n", 0), 0u)
        << range;
    out.clear();
    ASSERT_TRUE(insert_script(table, script_of(table, range), nullptr, rom.data(), rom.size(), &out,
                              &error))
        << error;
    EXPECT_EQ(out, rom);
}

TEST(ScriptInsert, StringsThatFitStayAndOneTooLongIsAnErrorWithoutPointers) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom = image();
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(insert_script(table, script_of(table, "@10\nE\n@13\nDC\n"), nullptr, rom.data(),
                              rom.size(), &out, &error))
        << error;
    std::vector<uint8_t> expected = rom;
    expected[0x10] = 0x45, expected[0x11] = 0x00; // "E": the old end at 0x12 stays
    expected[0x13] = 0x44, expected[0x14] = 0x43;
    EXPECT_EQ(out, expected);

    EXPECT_FALSE(insert_script(table, script_of(table, "@10\nAB\n@13\n\nCDE\n"), nullptr,
                               rom.data(), rom.size(), &out, &error));
    EXPECT_EQ(error, "line 3: the string at 0x000013 is 2 bytes too long: it needs 5 bytes, its "
                     "room is 3 bytes (with --pointers it could move)");
    EXPECT_FALSE(insert_script(table, script_of(table, "@10\nA\n@30\nB\n"), nullptr, rom.data(),
                               rom.size(), &out, &error));
    EXPECT_EQ(error.rfind("line 3: offset 0x000030 is past the end", 0), 0u) << error;
}

TEST(ScriptInsert, ALongerStringMovesIntoFreedSpaceAndItsPointerIsRewritten) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom = image();
    const PointerTable pointers = linear_pointers(rom);
    std::vector<uint8_t> out;
    std::string error;
    // "A" frees 0x12, the empty string 0x14..0x15; "EEE" does not fit its two bytes, leaves
    // them free too and moves to the first free run of four: 0x14..0x17.
    std::vector<MovedString> moved;
    ASSERT_TRUE(insert_script(table, script_of(table, "@10 #0\nA\n@13 #1\n\n@16 #2\nEEE\n"),
                              &pointers, rom.data(), rom.size(), &out, &error, &moved))
        << error;
    std::vector<uint8_t> expected = rom;
    expected[0x04] = 0x14; // pointer #2
    expected[0x10] = 0x41, expected[0x11] = 0x00;
    expected[0x13] = 0x00;
    expected[0x14] = 0x45, expected[0x15] = 0x45, expected[0x16] = 0x45, expected[0x17] = 0x00;
    EXPECT_EQ(out, expected);
    // The move is told: the header's line, both places, the pointer and its new value.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].line, 5);
    EXPECT_EQ(moved[0].from, 0x16u);
    EXPECT_EQ(moved[0].to, 0x14u);
    EXPECT_EQ(moved[0].pointers, std::vector<int>{2});
    EXPECT_EQ(moved[0].values, std::vector<uint32_t>{0x14});
}

TEST(ScriptInsert, AScriptLongerThanTheOriginalSpaceNamesTheShortfall) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom = image();
    const PointerTable pointers = linear_pointers(rom);
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(insert_script(table, script_of(table, "@10 #0\nABCDE\n@13 #1\nCD\n"), &pointers,
                               rom.data(), rom.size(), &out, &error));
    EXPECT_EQ(error, "the moved strings need 6 bytes but the space the original strings used "
                     "holds 3 bytes free: 3 bytes short");
    EXPECT_FALSE(insert_script(table, script_of(table, "@13 #0\nCD\n"), &pointers, rom.data(),
                               rom.size(), &out, &error));
    EXPECT_EQ(error, "line 1: pointer #0 points to 0x000010, not to 0x000013");
    EXPECT_FALSE(insert_script(table, script_of(table, "@10 #3\nAB\n"), &pointers, rom.data(),
                               rom.size(), &out, &error));
    EXPECT_EQ(error, "line 1: pointer #3 is past the pointer table's 3 pointers");
}

} // namespace
