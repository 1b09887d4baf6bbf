#pragma once
// The relative search: finds every place where the bytes differ from one another
// as the letters and digits of a text do, whatever the game's encoding is.
#include <cstdint>

#include "rom/rom_view.h"
#include "search/match_table.h"

constexpr int NO_ANCHOR = 255;

enum CharClass { CLASS_LOWER, CLASS_UPPER, CLASS_DIGIT, CLASS_COUNT };

// What the scan needs to know about the search text; fixed size, built once per search.
struct TextAnalysis {
    int length;                       // characters before the NUL, 0..255
    uint8_t text[256];                // the characters, as unsigned bytes
    uint8_t member[CLASS_COUNT][256]; // 1 where position i belongs to the class
    int anchor[CLASS_COUNT];          // first member of the class, or NO_ANCHOR
    int count[CLASS_COUNT];           // members of the class
};

// 'a'..'z', 'A'..'Z' and '1'..'9' ('0' belongs to no class). Reads at most 255 characters.
void analyse_text(const char* text, TextAnalysis* analysis);

// Three or fewer letters and digits together: the user is warned before the scan.
bool is_weak_text(const TextAnalysis& analysis);

struct MatchBases {
    int lower_base; // byte for 'a', 0..230, or NO_BASE
    int upper_base; // byte for 'A', 0..230, or NO_BASE
    int digit_base; // byte for '1', 0..247, or NO_BASE
};

struct FoundMatch {
    uint32_t offset;
    MatchBases bases;
};

// Called for each accepted offset in ascending order; returning false ends the scan.
typedef bool (*MatchSink)(void* context, uint32_t offset, const MatchBases& bases);

// Tries every start offset s whose text fits in the image (s + length <= rom.size;
// s < rom.size for the empty text) and hands each accepted one to the sink.
void relative_scan(const RomView& rom, const TextAnalysis& analysis, MatchSink sink,
                   void* context);

// What the user is told during a search; the screen shows them as alerts.
struct SearchNotices {
    void (*weak_text)();  // before the scan, when is_weak_text()
    void (*table_full)(); // when a 1025th accepted match exists; the scan then ends
};

// Empties the table and fills it with the first MAX_MATCHES accepted matches.
// The notices may be null.
void relative_search(const RomView& rom, const char* text, MatchTable* table,
                     const SearchNotices& notices);
