#include "text/script_insert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

std::string hex_offset(uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(offset));
    return text;
}

std::string line_text(int line) {
    return "line " + std::to_string(line) + ": ";
}

std::string bytes_text(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

struct Span {
    uint64_t start, end; // [start, end)
};

// The parts of `free` that no span of `used` covers; both in any order, the result sorted.
std::vector<Span> subtract(std::vector<Span> free, std::vector<Span> used) {
    std::sort(free.begin(), free.end(), [](Span a, Span b) { return a.start < b.start; });
    std::sort(used.begin(), used.end(), [](Span a, Span b) { return a.start < b.start; });
    std::vector<Span> merged; // free spans joined where they touch or overlap
    for (const Span& span : free) {
        if (span.start >= span.end) continue;
        if (!merged.empty() && span.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, span.end);
        else
            merged.push_back(span);
    }
    std::vector<Span> left;
    for (Span span : merged) {
        for (const Span& taken : used) {
            if (taken.end <= span.start || taken.start >= span.end) continue;
            if (taken.start > span.start) left.push_back({span.start, taken.start});
            span.start = std::max(span.start, taken.end);
            if (span.start >= span.end) break;
        }
        if (span.start < span.end) left.push_back(span);
    }
    return left;
}

// Bytes that must keep what they hold: an unchanged string of the script, or the string a
// pointer the script leaves out leads to.
struct Kept {
    Span span;
    std::string what; // "the unchanged string at 0x000010 (line 1)"
    int line;         // the unchanged string's line; 0 for a pointer the script leaves out
};

class KeptBytes {
  public:
    void add(Span span, std::string what, int line) {
        kept_.push_back({span, std::move(what), line});
    }
    // Call once, after the last add.
    void seal() {
        std::sort(kept_.begin(), kept_.end(),
                  [](const Kept& a, const Kept& b) { return a.span.start < b.span.start; });
        for (size_t k = 0; k < kept_.size(); k++)
            furthest_.push_back(
                k && kept_[furthest_[k - 1]].span.end >= kept_[k].span.end ? furthest_[k - 1] : k);
    }
    const std::vector<Kept>& all() const { return kept_; }
    // The lines of the unchanged strings whose bytes no other kept bytes overlap: nothing
    // but their own pointers reads them.
    std::vector<int> lines_alone() const {
        std::vector<int> lines;
        for (size_t k = 0; k < kept_.size(); k++)
            if (kept_[k].line && (!k || kept_[furthest_[k - 1]].span.end <= kept_[k].span.start) &&
                (k + 1 == kept_.size() || kept_[k + 1].span.start >= kept_[k].span.end))
                lines.push_back(kept_[k].line);
        return lines;
    }
    // A kept span that [start, end) overlaps, or null.
    const Kept* overlapping(uint64_t start, uint64_t end) const {
        const auto after =
            std::lower_bound(kept_.begin(), kept_.end(), end,
                             [](const Kept& kept, uint64_t at) { return kept.span.start < at; });
        if (after == kept_.begin()) return nullptr;
        const Kept& reaching = kept_[furthest_[size_t(after - kept_.begin()) - 1]];
        return reaching.span.end > start ? &reaching : nullptr;
    }

  private:
    std::vector<Kept> kept_;       // by start
    std::vector<size_t> furthest_; // [k]: the span of kept_[0..k] that ends last
};

// What insert knows of one string of the script.
struct Placement {
    const ScriptString* string;
    size_t room;                  // bytes the original spans, up to the next string of the script
    size_t original;              // bytes the original spans with no next string in the way
    bool unchanged;               // text and end as the original: its bytes stay as they are
    std::string bytes;            // encoded, end token included (changed strings only)
    uint64_t placed_at;           // where the bytes go
    const Kept* shares;           // kept bytes that writing it in place would change
    std::vector<int> pointers;    // its header's, and those the script leaves out that lead here
    std::vector<uint32_t> values; // what they hold once it is placed elsewhere
};

// "; line 4 moves because written in place it would change the unchanged string at ..."
std::string why_moved(const Placement& place) {
    if (!place.shares) return "";
    return "; line " + std::to_string(place.string->line) +
           " moves because written in place it would change " + place.shares->what;
}

// The values `place`'s pointers hold to lead to `at`; false when one of them cannot (a narrow
// pointer and a place out of its reach).
bool values_leading_to(const PointerTable& pointers, const uint8_t* original, size_t size,
                       const Placement& place, uint64_t at, std::vector<uint32_t>* values) {
    values->clear();
    for (int pointer : place.pointers) {
        const uint64_t where =
            uint64_t(pointers.table_offset) + uint64_t(pointer) * pointers.format.width;
        uint32_t old_value = 0, value = 0;
        read_pointer(original, size, size_t(where), pointers.format, &old_value);
        if (!pointer_value_for(pointers.map, uint32_t(at), pointers.format.width, uint32_t(where),
                               old_value, &value))
            return false;
        values->push_back(value);
    }
    return true;
}

enum class Placed { YES, NO_RUN, OUT_OF_REACH };

// Puts `place` at the start (or else the end) of the first of `runs` that holds it where its
// pointers reach, and takes its bytes from that run.
Placed place_first_fit(std::vector<Span>* runs, Placement* place, const PointerTable& pointers,
                       const uint8_t* original, size_t size) {
    const uint64_t length = place->bytes.size();
    bool long_enough = false;
    for (Span& run : *runs) {
        if (run.end - run.start < length) continue;
        long_enough = true;
        for (const uint64_t at : {run.start, run.end - length}) {
            if (!values_leading_to(pointers, original, size, *place, at, &place->values)) continue;
            place->placed_at = at;
            if (at == run.start)
                run.start += length;
            else
                run.end -= length;
            return Placed::YES;
        }
    }
    return long_enough ? Placed::OUT_OF_REACH : Placed::NO_RUN;
}

// The bytes the strings need and the runs hold; false, naming the shortfall, when they do
// not hold them.
bool total_fits(const std::vector<Placement*>& strings, const std::vector<Span>& runs,
                uint64_t* needed, uint64_t* available, std::string* error) {
    *needed = *available = 0;
    for (const Placement* place : strings)
        *needed += place->bytes.size();
    for (const Span& run : runs)
        *available += run.end - run.start;
    if (*needed <= *available) return true;
    *error = "the moved strings need " + bytes_text(*needed) +
             " but the space the original strings used holds " + bytes_text(*available) +
             " free: " + bytes_text(*needed - *available) + " short";
    for (const Placement* place : strings)
        *error += why_moved(*place);
    return false;
}

// "14, 3 and 7 bytes", in file order; the first eight of a longer list.
std::string pieces_text(const std::vector<Span>& runs) {
    constexpr size_t SHOWN = 8;
    std::string text;
    for (size_t k = 0; k < runs.size() && k < SHOWN; k++) {
        if (k) text += k + 1 == runs.size() ? " and " : ", ";
        text += std::to_string(runs[k].end - runs[k].start);
    }
    if (runs.size() > SHOWN) text += " and " + std::to_string(runs.size() - SHOWN) + " more";
    return text + " bytes";
}

// Every string that may move (it has pointers, and is changed, or unchanged with no other
// string or left-out pointer reading its bytes) placed afresh, largest first, into the space
// those strings used and what the others leave free. Strings that stay keep their place.
bool repack(std::vector<Placement>* places, const KeptBytes& kept, const PointerTable& pointers,
            const uint8_t* original, size_t size, std::string* error) {
    std::vector<int> alone = kept.lines_alone(), moving_unchanged;
    std::sort(alone.begin(), alone.end());
    std::vector<Span> freed, taken;
    std::vector<Placement*> pool;
    for (Placement& place : *places) {
        const uint64_t start = place.string->offset;
        place.placed_at = start;
        if (!place.pointers.empty() &&
            (!place.unchanged ||
             (place.room == place.original &&
              std::binary_search(alone.begin(), alone.end(), place.string->line)))) {
            if (place.unchanged) {
                place.bytes.assign(original + start, original + start + place.original);
                moving_unchanged.push_back(place.string->line);
            }
            freed.push_back({start, start + place.room});
            pool.push_back(&place);
        } else if (!place.unchanged) { // no pointers: it fits its room and shares nothing
            taken.push_back({start, start + place.bytes.size()});
            freed.push_back({start + place.bytes.size(), start + place.room});
        }
    }
    std::sort(moving_unchanged.begin(), moving_unchanged.end());
    for (const Kept& bytes : kept.all())
        if (!std::binary_search(moving_unchanged.begin(), moving_unchanged.end(), bytes.line))
            taken.push_back(bytes.span);
    std::vector<Span> runs = subtract(freed, taken);
    const std::vector<Span> pieces = runs;
    uint64_t needed = 0, available = 0;
    if (!total_fits(pool, runs, &needed, &available, error)) return false;
    std::stable_sort(pool.begin(), pool.end(), [](const Placement* a, const Placement* b) {
        if (a->bytes.size() != b->bytes.size()) return a->bytes.size() > b->bytes.size();
        return a->string->line < b->string->line;
    });
    for (Placement* place : pool) {
        const Placed failed = place_first_fit(&runs, place, pointers, original, size);
        if (failed == Placed::YES) continue;
        *error = line_text(place->string->line) + "no free run of " +
                 bytes_text(place->bytes.size()) +
                 (failed == Placed::OUT_OF_REACH ? " that its pointers reach" : "") +
                 " is left for this string: the strings that can move need " + bytes_text(needed) +
                 " and " + std::to_string(available) + " are free, but in pieces of " +
                 pieces_text(pieces) + "; shorten it or another string" + why_moved(*place);
        return false;
    }
    return true;
}

bool check_pointers(const ScriptString& string, const PointerTable& pointers,
                    const std::vector<uint32_t>& targets, std::string* error) {
    for (int pointer : string.pointers) {
        if (pointer < 0 || uint32_t(pointer) >= pointers.count) {
            *error = line_text(string.line) + "pointer #" + std::to_string(pointer) +
                     " is past the pointer table's " + std::to_string(pointers.count) + " pointers";
            return false;
        }
        if (targets[size_t(pointer)] != string.offset) {
            *error = line_text(string.line) + "pointer #" + std::to_string(pointer) +
                     " points to " + hex_offset(targets[size_t(pointer)]) + ", not to " +
                     hex_offset(string.offset);
            return false;
        }
    }
    return true;
}

} // namespace

bool read_pointer_targets(const uint8_t* bytes, size_t size, const PointerTable& pointers,
                          std::vector<uint32_t>* targets, std::string* error) {
    std::vector<uint32_t> found;
    for (uint32_t k = 0; k < pointers.count; k++) {
        const uint64_t at = uint64_t(pointers.table_offset) + uint64_t(k) * pointers.format.width;
        uint32_t value = 0, target = 0;
        const std::string name = "pointer #" + std::to_string(k) + " at " + hex_offset(at);
        if (at >= size || !read_pointer(bytes, size, size_t(at), pointers.format, &value)) {
            *error = name + ": past the end of the file";
            return false;
        }
        if (!pointer_target(pointers.map, value, pointers.format.width, uint32_t(at), &target) ||
            target >= size) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", value);
            *error = name + ": its value " + text + " does not point into the file";
            return false;
        }
        found.push_back(target);
    }
    *targets = std::move(found);
    return true;
}

std::vector<ScriptString> dump_pointed_strings(const TextTable& table, const uint8_t* bytes,
                                               size_t size, const std::vector<uint32_t>& targets) {
    std::vector<ScriptString> strings;
    std::map<uint32_t, size_t> index_of; // target -> its string
    for (size_t k = 0; k < targets.size(); k++) {
        const auto known = index_of.find(targets[k]);
        if (known != index_of.end()) {
            strings[known->second].pointers.push_back(int(k));
            continue;
        }
        size_t used = 0;
        index_of[targets[k]] = strings.size();
        strings.push_back(decode_script_string(table, bytes, size, targets[k], size, &used));
        strings.back().pointers.push_back(int(k));
    }
    return strings;
}

bool insert_script(const TextTable& table, const std::vector<ScriptString>& strings,
                   const PointerTable* pointers, const uint8_t* original, size_t size,
                   std::vector<uint8_t>* rom, std::string* error, std::vector<MovedString>* moved) {
    std::vector<uint32_t> targets;
    if (pointers && !read_pointer_targets(original, size, *pointers, &targets, error)) return false;

    // In file order, so that each string's room ends where the next begins.
    std::vector<Placement> places;
    for (const ScriptString& string : strings) {
        if (string.offset >= size) {
            *error = line_text(string.line) + "offset " + hex_offset(string.offset) +
                     " is past the end of the file (" + bytes_text(size) + ")";
            return false;
        }
        if (!string.pointers.empty() && !pointers) {
            *error = line_text(string.line) +
                     "the header names pointers (#N): give the pointer table with --pointers";
            return false;
        }
        if (pointers && !check_pointers(string, *pointers, targets, error)) return false;
        places.push_back({&string, 0, 0, false, "", string.offset, nullptr, string.pointers, {}});
    }
    std::stable_sort(places.begin(), places.end(), [](const Placement& a, const Placement& b) {
        return a.string->offset < b.string->offset;
    });
    for (size_t k = 0; k < places.size(); k++) {
        Placement& place = places[k];
        const ScriptString& string = *place.string;
        if (k + 1 < places.size() && places[k + 1].string->offset == string.offset) {
            *error = line_text(places[k + 1].string->line) + "a second string at " +
                     hex_offset(string.offset) + " (the first is on line " +
                     std::to_string(string.line) + ")";
            return false;
        }
        const size_t limit = k + 1 < places.size() ? places[k + 1].string->offset : size;
        decode_script_string(table, original, size, string.offset, limit, &place.room);
        const ScriptString was =
            decode_script_string(table, original, size, string.offset, size, &place.original);
        place.unchanged =
            (was.text == string.text || script_text(table, was.text) == string.text) &&
            was.end_key == string.end_key;
        if (!place.unchanged && !encode_script_string(table, string, &place.bytes, error))
            return false;
    }

    // A pointer the script leaves out that leads to the start of one of its strings goes
    // with that string. One that leads elsewhere, perhaps into the middle of a string (a shared
    // tail), keeps reading what it read; so do unchanged strings: their bytes stay as they are.
    KeptBytes kept;
    for (const Placement& place : places) {
        const uint64_t start = place.string->offset;
        if (place.unchanged)
            kept.add({start, start + place.original},
                     "the unchanged string at " + hex_offset(start) + " (line " +
                         std::to_string(place.string->line) + ")",
                     place.string->line);
    }
    if (pointers) {
        std::vector<bool> named(targets.size(), false);
        std::map<uint32_t, Placement*> at_offset;
        for (Placement& place : places) {
            at_offset[place.string->offset] = &place;
            for (int pointer : place.string->pointers)
                named[size_t(pointer)] = true;
        }
        for (size_t k = 0; k < targets.size(); k++) {
            if (named[k]) continue;
            const auto string = at_offset.find(targets[k]);
            if (string != at_offset.end()) {
                string->second->pointers.push_back(int(k));
                continue;
            }
            size_t length = 0;
            decode_script_string(table, original, size, targets[k], size, &length);
            kept.add({targets[k], targets[k] + length},
                     "the string at " + hex_offset(targets[k]) + " that pointer #" +
                         std::to_string(k) + " leads to, which the script leaves out",
                     0);
        }
    }
    kept.seal();

    // First the small patch: strings that fit their room stay, the others move, first fit in
    // the script's order, into what is free.
    std::vector<Span> freed, taken;
    for (const Kept& bytes : kept.all())
        taken.push_back(bytes.span);
    std::vector<Placement*> moving;
    for (Placement& place : places) {
        const uint64_t start = place.string->offset;
        if (place.unchanged) continue;
        const bool fits = place.bytes.size() <= place.room;
        if (fits) place.shares = kept.overlapping(start, start + place.bytes.size());
        if (fits && !place.shares) {
            taken.push_back({start, start + place.bytes.size()});
            freed.push_back({start + place.bytes.size(), start + place.room});
        } else if (!place.pointers.empty()) {
            freed.push_back({start, start + place.room});
            moving.push_back(&place);
        } else if (place.shares) {
            *error = line_text(place.string->line) + "the string at " + hex_offset(start) +
                     " shares its bytes with " + place.shares->what +
                     ": written in place it would change that one too" +
                     (pointers ? " and its header names no pointer to move it by"
                               : " (with --pointers it could move)");
            return false;
        } else {
            *error = line_text(place.string->line) + "the string at " + hex_offset(start) + " is " +
                     bytes_text(place.bytes.size() - place.room) + " too long: it needs " +
                     bytes_text(place.bytes.size()) + ", its room is " + bytes_text(place.room) +
                     (pointers ? " and its header names no pointer to move it by"
                               : " (with --pointers it could move)");
            return false;
        }
    }
    std::vector<Span> free_space = subtract(freed, taken);
    // The script's order decides who comes first, as the translator laid it out.
    std::stable_sort(moving.begin(), moving.end(), [](const Placement* a, const Placement* b) {
        return a->string->line < b->string->line;
    });
    // Moving more strings frees as much as they need, so a shortfall here is one for any
    // packing.
    uint64_t needed = 0, available = 0;
    if (!total_fits(moving, free_space, &needed, &available, error)) return false;
    for (Placement* place : moving) {
        if (place_first_fit(&free_space, place, *pointers, original, size) == Placed::YES) continue;
        // The free space is in pieces: pack every string that may move anew.
        if (!repack(&places, kept, *pointers, original, size, error)) return false;
        break;
    }

    rom->assign(original, original + size);
    std::vector<const Placement*> moved_places;
    for (const Placement& place : places) {
        const bool moves = place.placed_at != place.string->offset;
        if (place.unchanged && !moves) continue;
        std::memcpy(rom->data() + place.placed_at, place.bytes.data(), place.bytes.size());
        if (moves) moved_places.push_back(&place);
    }
    std::stable_sort(
        moved_places.begin(), moved_places.end(),
        [](const Placement* a, const Placement* b) { return a->string->line < b->string->line; });
    std::vector<MovedString> moves;
    for (const Placement* place : moved_places) {
        moves.push_back({place->string->line, place->string->offset, uint32_t(place->placed_at),
                         place->pointers, place->values});
        for (size_t k = 0; k < place->pointers.size(); k++) {
            const uint64_t at = uint64_t(pointers->table_offset) +
                                uint64_t(place->pointers[k]) * pointers->format.width;
            if (!write_pointer(rom->data(), size, size_t(at), pointers->format, place->values[k])) {
                *error = line_text(place->string->line) + "pointer #" +
                         std::to_string(place->pointers[k]) + " cannot point to " +
                         hex_offset(place->placed_at) + ", where the string would move";
                return false;
            }
        }
    }
    if (moved) *moved = std::move(moves);
    return true;
}
