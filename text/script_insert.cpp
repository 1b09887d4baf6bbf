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
};

class KeptBytes {
  public:
    void add(Span span, std::string what) { kept_.push_back({span, std::move(what)}); }
    // Call once, after the last add.
    void seal() {
        std::sort(kept_.begin(), kept_.end(),
                  [](const Kept& a, const Kept& b) { return a.span.start < b.span.start; });
        for (size_t k = 0; k < kept_.size(); k++)
            furthest_.push_back(
                k && kept_[furthest_[k - 1]].span.end >= kept_[k].span.end ? furthest_[k - 1] : k);
    }
    const std::vector<Kept>& all() const { return kept_; }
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
    size_t room;               // bytes the original spans, up to the next string of the script
    size_t original;           // bytes the original spans with no next string in the way
    bool unchanged;            // text and end as the original: its bytes stay as they are
    std::string bytes;         // encoded, end token included (changed strings only)
    uint64_t placed_at;        // where the bytes go
    const Kept* shares;        // kept bytes that writing it in place would change
    std::vector<int> pointers; // its header's, and those the script leaves out that lead here
};

// "; line 4 moves because written in place it would change the unchanged string at ..."
std::string why_moved(const Placement& place) {
    if (!place.shares) return "";
    return "; line " + std::to_string(place.string->line) +
           " moves because written in place it would change " + place.shares->what;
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
        places.push_back({&string, 0, 0, false, "", string.offset, nullptr, string.pointers});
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
            kept.add({start, start + place.original}, "the unchanged string at " +
                                                          hex_offset(start) + " (line " +
                                                          std::to_string(place.string->line) + ")");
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
                         std::to_string(k) + " leads to, which the script leaves out");
        }
    }
    kept.seal();

    // Strings that stay where they are; the others need pointers to move.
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
    uint64_t needed = 0, available = 0;
    for (const Placement* place : moving)
        needed += place->bytes.size();
    for (const Span& span : free_space)
        available += span.end - span.start;
    if (needed > available) {
        *error = "the moved strings need " + bytes_text(needed) +
                 " but the space the original "
                 "strings used holds " +
                 bytes_text(available) + " free: " + bytes_text(needed - available) + " short";
        for (const Placement* place : moving)
            *error += why_moved(*place);
        return false;
    }
    for (Placement* place : moving) {
        auto fits = std::find_if(free_space.begin(), free_space.end(), [&](const Span& span) {
            return span.end - span.start >= place->bytes.size();
        });
        if (fits == free_space.end()) {
            *error = line_text(place->string->line) + "no free run of " +
                     bytes_text(place->bytes.size()) + " is left for this string (" +
                     bytes_text(available) + " free in pieces): shorten it or another string" +
                     why_moved(*place);
            return false;
        }
        place->placed_at = fits->start;
        fits->start += place->bytes.size();
        available -= place->bytes.size();
    }

    rom->assign(original, original + size);
    for (const Placement& place : places) {
        if (place.unchanged) continue;
        std::memcpy(rom->data() + place.placed_at, place.bytes.data(), place.bytes.size());
    }
    std::vector<MovedString> moves;
    for (const Placement* place : moving) {
        moves.push_back({place->string->line,
                         place->string->offset,
                         uint32_t(place->placed_at),
                         place->pointers,
                         {}});
        for (int pointer : place->pointers) {
            const uint64_t at =
                uint64_t(pointers->table_offset) + uint64_t(pointer) * pointers->format.width;
            uint32_t old_value = 0, value = 0;
            read_pointer(original, size, size_t(at), pointers->format, &old_value);
            if (!pointer_value_for(pointers->map, uint32_t(place->placed_at),
                                   pointers->format.width, uint32_t(at), old_value, &value) ||
                !write_pointer(rom->data(), size, size_t(at), pointers->format, value)) {
                *error = line_text(place->string->line) + "pointer #" + std::to_string(pointer) +
                         " cannot point to " + hex_offset(place->placed_at) +
                         ", where the string would move";
                return false;
            }
            moves.back().values.push_back(value);
        }
    }
    if (moved) *moved = std::move(moves);
    return true;
}
