#include "text/script_insert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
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

    // Headers without their pointers (a script dumped by range): the pointers that lead to a
    // string's start go with it.
    ASSERT_TRUE(insert_script(table, script_of(table, "@10\nA\n@13\n\n@16\nEEE\n"), &pointers,
                              rom.data(), rom.size(), &out, &error, &moved))
        << error;
    EXPECT_EQ(out, expected);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].pointers, std::vector<int>{2});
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

// A pointer into the middle of another string: #1 points to "CD", the tail of #0's "ABCD"
// at 0x10; #2 to "EEEEEEE" at 0x15.
std::vector<uint8_t> shared_tail_image() {
    std::vector<uint8_t> rom = {0x10, 0x00, 0x12, 0x00, 0x15, 0x00};
    rom.resize(0x10, 0xEE);
    const uint8_t strings[] = {0x41, 0x42, 0x43, 0x44, 0x00, 0x45, 0x45,
                               0x45, 0x45, 0x45, 0x45, 0x45, 0x00};
    rom.insert(rom.end(), strings, strings + sizeof strings);
    rom.resize(0x20, 0xEE);
    return rom;
}

// What each pointer of the table now leads to, as the script writes it.
std::vector<std::string> pointed_texts(const TextTable& table, const std::vector<uint8_t>& rom,
                                       const PointerTable& pointers) {
    std::vector<uint32_t> targets;
    std::string error;
    EXPECT_TRUE(read_pointer_targets(rom.data(), rom.size(), pointers, &targets, &error)) << error;
    std::vector<std::string> texts;
    for (uint32_t target : targets) {
        size_t used = 0;
        texts.push_back(script_text(
            table,
            decode_script_string(table, rom.data(), rom.size(), target, rom.size(), &used).text));
    }
    return texts;
}

TEST(ScriptInsert, AChangedStringThatSharesBytesWithAnUnchangedOneMovesInsteadOfOverwritingThem) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom = shared_tail_image();
    const PointerTable pointers = linear_pointers(rom);
    EXPECT_EQ(pointed_texts(table, rom, pointers),
              (std::vector<std::string>{"ABCD", "CD", "EEEEEEE"}));
    std::vector<uint8_t> out;
    std::string error;
    std::vector<MovedString> moved;
    // "DC" would fit the room of "CD", but written there it would make #0 read "ABDC": it
    // moves into what "E" leaves free (0x17..0x1C), and #0 keeps its bytes.
    ASSERT_TRUE(insert_script(table, script_of(table, "@10 #0\nABCD\n@12 #1\nDC\n@15 #2\nE\n"),
                              &pointers, rom.data(), rom.size(), &out, &error, &moved))
        << error;
    EXPECT_EQ(pointed_texts(table, out, pointers), (std::vector<std::string>{"ABCD", "DC", "E"}));
    std::vector<uint8_t> expected = rom;
    expected[0x02] = 0x17; // pointer #1
    expected[0x16] = 0x00; // "E"
    expected[0x17] = 0x44, expected[0x18] = 0x43, expected[0x19] = 0x00;
    EXPECT_EQ(out, expected);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].line, 3);

    // The head changed and the tail not: the head moves (its room ends where the tail
    // begins), and the tail keeps its bytes.
    ASSERT_TRUE(insert_script(table, script_of(table, "@10 #0\nBACD\n@12 #1\nCD\n@15 #2\nE\n"),
                              &pointers, rom.data(), rom.size(), &out, &error))
        << error;
    EXPECT_EQ(pointed_texts(table, out, pointers), (std::vector<std::string>{"BACD", "CD", "E"}));

    // A pointer the script leaves out keeps reading what it read: "DC" cannot go over the
    // tail #1 points to even when #1 is not in the script.
    ASSERT_TRUE(insert_script(table, script_of(table, "@10 #0\nDCBA\n@15 #2\nE\n"), &pointers,
                              rom.data(), rom.size(), &out, &error))
        << error;
    EXPECT_EQ(pointed_texts(table, out, pointers), (std::vector<std::string>{"DCBA", "CD", "E"}));
}

TEST(ScriptInsert, AChangedStringThatSharesBytesAndCannotMoveIsAnErrorNamingBothLines) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom = shared_tail_image();
    std::vector<uint8_t> out;
    std::string error;
    // Without pointers nothing can move.
    EXPECT_FALSE(insert_script(table, script_of(table, "@10\nABCD\n@12\nDC\n"), nullptr, rom.data(),
                               rom.size(), &out, &error));
    EXPECT_EQ(error, "line 3: the string at 0x000012 shares its bytes with the unchanged string "
                     "at 0x000010 (line 1): written in place it would change that one too (with "
                     "--pointers it could move)");
    // With pointers, one the script leaves out is named by its number.
    const PointerTable pointers = linear_pointers(rom);
    EXPECT_FALSE(insert_script(table, script_of(table, "@10 #0\nDCBA\n@15 #2\nEEEEEEE\n"),
                               &pointers, rom.data(), rom.size(), &out, &error));
    EXPECT_EQ(error, "the moved strings need 5 bytes but the space the original strings used "
                     "holds 2 bytes free: 3 bytes short; line 1 moves because written in place it "
                     "would change the string at 0x000012 that pointer #1 leads to, which the "
                     "script leaves out");
}

// Three strings and a table of pointers to those of `pointed`: 13 B's at 0x10 (14 bytes with
// its end), "AAAAA" at 0x1E and nine C's at 0x24, then 0xEE to 0x30.
std::vector<uint8_t> three_runs_image(const std::vector<uint8_t>& pointed) {
    std::vector<uint8_t> rom;
    for (uint8_t target : pointed)
        rom.push_back(target), rom.push_back(0);
    rom.resize(0x10, 0xEE);
    rom.insert(rom.end(), 13, 0x42), rom.push_back(0);
    rom.insert(rom.end(), 5, 0x41), rom.push_back(0);
    rom.insert(rom.end(), 9, 0x43), rom.push_back(0);
    rom.resize(0x30, 0xEE);
    return rom;
}

TEST(ScriptInsert, StringsThatFitInTotalGoInEvenWhenTheFreeSpaceIsInPieces) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom = three_runs_image({0x10, 0x1E, 0x24});
    PointerTable pointers = linear_pointers(rom);
    std::vector<uint8_t> out;
    std::string error;
    std::vector<MovedString> moved;
    // The B's grow to 20 bytes; "AA" and "CC" fit their rooms. Left in place they leave
    // 14 + 3 + 7 = 24 bytes free in three runs, none of 20: the strings are packed anew,
    // largest first, into the 30 bytes all three used.
    const std::string longer = std::string(19, 'B');
    ASSERT_TRUE(insert_script(table,
                              script_of(table, "@10 #0\n" + longer + "\n@1E #1\nAA\n@24 #2\nCC\n"),
                              &pointers, rom.data(), rom.size(), &out, &error, &moved))
        << error;
    EXPECT_EQ(pointed_texts(table, out, pointers), (std::vector<std::string>{longer, "AA", "CC"}));
    std::vector<uint8_t> expected = rom;
    expected[0x02] = 0x24, expected[0x04] = 0x27; // pointers #1 and #2
    std::fill(expected.begin() + 0x10, expected.begin() + 0x23, 0x42);
    expected[0x23] = 0x00;
    expected[0x24] = 0x41, expected[0x25] = 0x41, expected[0x26] = 0x00;
    expected[0x27] = 0x43, expected[0x28] = 0x43, expected[0x29] = 0x00;
    EXPECT_EQ(out, expected);
    // Every string that moved is told; the B's stayed where they were.
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].line, 3);
    EXPECT_EQ(moved[0].from, 0x1Eu);
    EXPECT_EQ(moved[0].to, 0x24u);
    EXPECT_EQ(moved[0].values, std::vector<uint32_t>{0x24});
    EXPECT_EQ(moved[1].line, 5);
    EXPECT_EQ(moved[1].from, 0x24u);
    EXPECT_EQ(moved[1].to, 0x27u);
    EXPECT_EQ(moved[1].values, std::vector<uint32_t>{0x27});

    // An unchanged string with pointers moves too when that makes room.
    ASSERT_TRUE(
        insert_script(table, script_of(table, "@10 #0\n" + longer + "\n@1E #1\nAAAAA\n@24 #2\nC\n"),
                      &pointers, rom.data(), rom.size(), &out, &error, &moved))
        << error;
    EXPECT_EQ(pointed_texts(table, out, pointers),
              (std::vector<std::string>{longer, "AAAAA", "C"}));

    // More than all of it: the shortfall is named.
    EXPECT_FALSE(insert_script(
        table, script_of(table, "@10 #0\n" + std::string(25, 'B') + "\n@1E #1\nAA\n@24 #2\nCC\n"),
        &pointers, rom.data(), rom.size(), &out, &error));
    EXPECT_EQ(error, "the moved strings need 26 bytes but the space the original strings used "
                     "holds 24 bytes free: 2 bytes short");
}

TEST(ScriptInsert, AStringThatCannotMoveSplitsTheSpaceAndTheErrorGivesThePieces) {
    const TextTable table = table_of(TABLE);
    // No pointer leads to "AAAAA": it stays, and the space on either side of it (14 and 13
    // bytes) holds 23 bytes of strings in total but not the 20 of the B's.
    const std::vector<uint8_t> rom = three_runs_image({0x10, 0x24});
    PointerTable pointers = linear_pointers(rom);
    pointers.count = 2;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(insert_script(
        table, script_of(table, "@10 #0\n" + std::string(19, 'B') + "\n@1E\nAA\n@24 #1\nCC\n"),
        &pointers, rom.data(), rom.size(), &out, &error));
    EXPECT_EQ(error, "line 1: no free run of 20 bytes is left for this string: the strings that "
                     "can move need 23 bytes and 27 are free, but in pieces of 14 and 13 bytes; "
                     "shorten it or another string");
}

TEST(ScriptInsert, EveryPointerReadsItsScriptStringAfterAnyEditOfSharedTails) {
    // Strings with tails that other pointers lead to, each edited at random (kept, shortened,
    // lengthened, left out of the script): whenever insert succeeds, every pointer of the
    // script reads its new text and every pointer left out reads what it read before.
    const TextTable table = table_of(TABLE);
    std::vector<uint8_t> rom(0x10, 0xEE);
    // "ABCDE" at 0x10 with pointers to it, "CDE" and "E"; "ABC" at 0x16 and "BC"; "DDDDDDDD"
    // at 0x1A.
    const uint8_t strings[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x00, 0x41, 0x42, 0x43, 0x00,
                               0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x00};
    rom.insert(rom.end(), strings, strings + sizeof strings);
    rom.resize(0x30, 0xEE);
    const std::vector<uint8_t> targets = {0x10, 0x12, 0x14, 0x16, 0x17, 0x1A};
    for (size_t k = 0; k < targets.size(); k++)
        rom[2 * k] = targets[k], rom[2 * k + 1] = 0;
    const PointerTable pointers = {make_address_map(MAP_LINEAR, rom.data(), rom.size(), 0, 0),
                                   {2, POINTER_LITTLE},
                                   0,
                                   uint32_t(targets.size())};
    const std::vector<std::string> before = pointed_texts(table, rom, pointers);
    std::mt19937 random(14);
    int inserted = 0;
    for (int round = 0; round < 400; round++) {
        std::string script;
        std::vector<std::string> expected = before;
        for (size_t k = 0; k < targets.size(); k++) {
            const unsigned choice = random() % 4;
            if (choice == 0) continue; // left out
            std::string text = before[k];
            if (choice == 2) text = text.substr(0, random() % (text.size() + 1));
            if (choice == 3) text += std::string(random() % 4, char('A' + random() % 5));
            expected[k] = text;
            char header[32];
            std::snprintf(header, sizeof header, "@%02X #%zu\n", unsigned(targets[k]), k);
            script += header + text + "\n";
        }
        std::vector<uint8_t> out;
        std::string error;
        if (!insert_script(table, script_of(table, script), &pointers, rom.data(), rom.size(), &out,
                           &error))
            continue;
        ++inserted;
        EXPECT_EQ(pointed_texts(table, out, pointers), expected) << script;
    }
    EXPECT_GT(inserted, 50) << "many edits fit the space the strings used";
}

TEST(ScriptInsert, PackingAnewSkipsPlacesANarrowPointerCannotReach) {
    // Two-byte pointers reach no further than 0xFFFF. Seven B's at 0xFFF0 and seven A's at
    // 0xFFF8 have pointers; nineteen C's at 0x10000 have none.
    const TextTable table = table_of(TABLE);
    std::vector<uint8_t> rom = {0xF0, 0xFF, 0xF8, 0xFF};
    rom.resize(0xFFF0, 0xEE);
    rom.insert(rom.end(), 7, 0x42), rom.push_back(0);
    rom.insert(rom.end(), 7, 0x41), rom.push_back(0);
    rom.insert(rom.end(), 19, 0x43), rom.push_back(0);
    rom.resize(0x10040, 0xEE);
    PointerTable pointers = linear_pointers(rom);
    pointers.count = 2;
    std::vector<uint8_t> out;
    std::string error;
    std::vector<MovedString> moved;
    // Nine B's leave 8 + 6 bytes free below 0x10000 and 18 above, where #0 cannot lead:
    // packed anew, both fit below.
    const std::string longer = "@00FFF0 #0\n" + std::string(9, 'B');
    ASSERT_TRUE(insert_script(table, script_of(table, longer + "\n@00FFF8 #1\nA\n@010000\nC\n"),
                              &pointers, rom.data(), rom.size(), &out, &error, &moved))
        << error;
    EXPECT_EQ(pointed_texts(table, out, pointers),
              (std::vector<std::string>{std::string(9, 'B'), "A"}));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].line, 3);
    EXPECT_EQ(moved[0].to, 0xFFFAu);
    // Six A's as well: 17 bytes for the 16 within reach.
    EXPECT_FALSE(insert_script(table,
                               script_of(table, longer + "\n@00FFF8 #1\nAAAAAA\n@010000\nC\n"),
                               &pointers, rom.data(), rom.size(), &out, &error));
    EXPECT_EQ(error, "line 3: no free run of 7 bytes that its pointers reach is left for this "
                     "string: the strings that can move need 17 bytes and 34 are free, but in "
                     "pieces of 16 and 18 bytes; shorten it or another string");
}

TEST(ScriptInsert, AScriptOfEveryStringGoesInWheneverItFitsTheSpaceTheStringsUsed) {
    // Five strings side by side, all in the script with their pointers, each rewritten at
    // random: the space they used is one run, so insert succeeds exactly when the new
    // strings fit it in total, however the first fit would have cut it, and then every
    // pointer reads its new text.
    const TextTable table = table_of(TABLE);
    const std::vector<std::string> originals = {"AB", "CDE", "A", "BBBB", "CC"};
    std::vector<uint8_t> rom(0x10, 0xEE);
    size_t area = 0;
    for (size_t k = 0; k < originals.size(); k++) {
        rom[2 * k] = uint8_t(rom.size()), rom[2 * k + 1] = 0;
        rom.insert(rom.end(), originals[k].begin(), originals[k].end());
        rom.push_back(0);
        area += originals[k].size() + 1;
    }
    rom.resize(0x30, 0xEE);
    PointerTable pointers = linear_pointers(rom);
    pointers.count = uint32_t(originals.size());
    std::mt19937 random(41);
    int inserted = 0;
    for (int round = 0; round < 400; round++) {
        std::string script;
        std::vector<std::string> expected;
        size_t total = 0;
        for (size_t k = 0; k < originals.size(); k++) {
            std::string text = originals[k];
            if (random() % 3) {
                text.clear();
                for (unsigned letters = random() % 7; letters; letters--)
                    text += char('A' + random() % 5);
            }
            expected.push_back(text);
            total += text.size() + 1;
            char header[32];
            std::snprintf(header, sizeof header, "@%02X #%zu\n", unsigned(rom[2 * k]), k);
            script += header + text + "\n";
        }
        std::vector<uint8_t> out;
        std::string error;
        const bool done = insert_script(table, script_of(table, script), &pointers, rom.data(),
                                        rom.size(), &out, &error);
        EXPECT_EQ(done, total <= area) << script << error;
        if (!done) {
            EXPECT_NE(error.find(" short"), std::string::npos) << error;
            continue;
        }
        ++inserted;
        EXPECT_EQ(pointed_texts(table, out, pointers), expected) << script;
    }
    EXPECT_GT(inserted, 100) << "many scripts fit the space the strings used";
}

} // namespace
