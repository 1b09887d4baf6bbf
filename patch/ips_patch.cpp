/*
 * Writes and applies IPS patches. A patch is "PATCH", then records, then "EOF" and an optional
 * 3-byte size to cut the output to. A record is a 3-byte big-endian offset and 2-byte size
 * followed by bytes, or, with size 0, a 2-byte count and one fill byte. create_ips_patch finds
 * stretches that differ, joining ones separated by few equal bytes, and put_stretch splits each
 * into run and plain records. apply_ips_patch starts from a copy of the source and ends a record
 * list at the first record position reading "EOF".
 */
#include "patch/ips_patch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The size and count fields are two bytes wide.
constexpr size_t RECORD_MAX = 0xFFFF; // bytes one record or run writes
constexpr size_t RECORD_HEADER = 5;   // offset and size
constexpr size_t RUN_RECORD = 8;      // offset, size 0, count, byte
// Two changed stretches this close are one record: the equal bytes between them cost less
// than a second record's header.
constexpr size_t JOIN_GAP = RECORD_HEADER - 1;

std::string hex(size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

void put_be(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out->push_back(uint8_t(value >> (8 * i)));
}

uint32_t get_be(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

void put_bytes_record(std::vector<uint8_t>* out, size_t offset, const uint8_t* bytes,
                      size_t length) {
    // Only three offset bytes are kept, so callers pass offsets below IPS_REACH.
    put_be(out, uint32_t(offset), 3);
    put_be(out, uint32_t(length), 2);
    out->insert(out->end(), bytes, bytes + length);
}

void put_run_record(std::vector<uint8_t>* out, size_t offset, size_t count, uint8_t byte) {
    put_be(out, uint32_t(offset), 3);
    put_be(out, 0, 2);
    put_be(out, uint32_t(count), 2);
    out->push_back(byte);
}

// Records for modified[begin, end): runs where they save bytes, plain records between them,
// none starting at IPS_EOF_OFFSET.
void put_stretch(std::vector<uint8_t>* out, const uint8_t* modified, size_t begin, size_t end) {
    size_t plain_begin = begin; // start of the bytes not yet written
    size_t p = begin;
    auto flush_plain = [&](size_t upto) {
        while (plain_begin < upto) {
            size_t length = std::min(upto - plain_begin, RECORD_MAX);
            // Moving back one byte lets the record start elsewhere. The length cap keeps the
            // record, with its extra byte, within RECORD_MAX.
            if (plain_begin == IPS_EOF_OFFSET) {
                // One byte earlier: the byte there is rewritten with its own value.
                length = std::min(length, RECORD_MAX - 1);
                put_bytes_record(out, plain_begin - 1, modified + plain_begin - 1, length + 1);
            } else {
                put_bytes_record(out, plain_begin, modified + plain_begin, length);
            }
            plain_begin += length;
        }
    };
    while (p < end) {
        // Measures the run of bytes equal to modified[p], capped at RECORD_MAX for its 2-byte
        // count.
        size_t run = 1;
        while (p + run < end && modified[p + run] == modified[p] && run < RECORD_MAX)
            ++run;
        // A run in the middle of plain bytes costs a run record and a new plain header; at the
        // stretch's start or end only the run record; a whole stretch against one plain record.
        bool at_start = p == plain_begin, at_end = p + run == end;
        // The run must beat what it replaces. Alone in its stretch it saves only against a plain
        // header, so 4 equal bytes (9 as plain, 8 as a run) become a run. In the middle of plain
        // bytes it needs more than 13.
        size_t saving_needed = at_start && at_end   ? RUN_RECORD - RECORD_HEADER
                               : at_start || at_end ? RUN_RECORD
                                                    : RUN_RECORD + RECORD_HEADER;
        // A run is never placed at IPS_EOF_OFFSET; those bytes stay plain.
        if (run > saving_needed && p != IPS_EOF_OFFSET) {
            flush_plain(p);
            put_run_record(out, p, run, modified[p]);
            p += run;
            plain_begin = p;
        } else {
            // A run too short to pay off joins the pending plain bytes.
            p += run;
        }
    }
    flush_plain(end);
}

} // namespace

bool create_ips_patch(const uint8_t* original, size_t original_size, const uint8_t* modified,
                      size_t modified_size, std::vector<uint8_t>* patch, std::string* error) {
    // Bytes past the original's end always count as changed, so growth is written.
    auto differs = [&](size_t i) { return i >= original_size || original[i] != modified[i]; };
    std::vector<uint8_t> out = {'P', 'A', 'T', 'C', 'H'};
    size_t i = 0;
    while (i < modified_size) {
        if (!differs(i)) {
            ++i;
            continue;
        }
        // Every record offset must fit in three bytes.
        if (i >= IPS_REACH) {
            *error = "the files differ at " + hex(i) +
                     ", past the 16 MiB an IPS patch reaches: write a .bps patch";
            return false;
        }
        // The stretch ends where JOIN_GAP + 1 equal bytes follow, or at 16 MiB.
        size_t end = i + 1;
        // Scanning goes on until JOIN_GAP + 1 equal bytes follow the last change: changes at 10
        // and 14 with 11 to 13 equal join into one stretch ending at 15.
        for (size_t next = i + 1;
             next < modified_size && next < IPS_REACH && next - end <= JOIN_GAP; ++next)
            if (differs(next)) end = next + 1;
        put_stretch(&out, modified, i, end);
        i = end;
    }
    out.insert(out.end(), {'E', 'O', 'F'});
    if (modified_size < original_size) {
        if (modified_size >= IPS_REACH) {
            *error =
                "the modified file is shorter but " + hex(modified_size) +
                " bytes long; an IPS patch cuts only to sizes below 16 MiB: write a .bps patch";
            return false;
        }
        // A cut size follows "EOF" only when the file shrinks.
        put_be(&out, uint32_t(modified_size), 3);
    }
    patch->swap(out);
    return true;
}

bool apply_ips_patch(const uint8_t* source, size_t source_size, const uint8_t* patch,
                     size_t patch_size, std::vector<uint8_t>* target, std::string* error) {
    if (patch_size < 5 || std::memcmp(patch, "PATCH", 5) != 0) {
        *error = "not an IPS patch: it does not start with \"PATCH\"";
        return false;
    }
    std::vector<uint8_t> out(source, source + source_size);
    size_t at = 5;
    for (;;) {
        if (patch_size - at < 3) {
            *error = "the IPS patch ends at byte " + hex(patch_size) + " without \"EOF\"";
            return false;
        }
        // "EOF" is checked where an offset would start, so it ends the records before any offset
        // is read.
        if (std::memcmp(patch + at, "EOF", 3) == 0) break;
        size_t record = at;
        if (patch_size - at < 5) {
            *error = "the IPS patch ends inside the record at byte " + hex(record);
            return false;
        }
        size_t offset = get_be(patch + at, 3);
        size_t length = get_be(patch + at + 3, 2);
        at += 5;
        const uint8_t* bytes = patch + at;
        size_t run = 0;
        if (length == 0) {
            if (patch_size - at < 3) {
                *error = "the IPS patch ends inside the run record at byte " + hex(record);
                return false;
            }
            // The run's count follows the zero size. bytes still points at the count, so the fill
            // byte is bytes[2].
            run = get_be(patch + at, 2);
            at += 3;
        } else {
            if (patch_size - at < length) {
                *error = "the IPS patch ends inside the record at byte " + hex(record) + " (" +
                         std::to_string(length) + " bytes announced, " +
                         std::to_string(patch_size - at) + " there)";
                return false;
            }
            at += length;
        }
        size_t written = length ? length : run;
        // A run with a count of zero writes nothing.
        if (written == 0) continue;
        // A record past the current end grows the output and fills any gap with zero bytes.
        if (out.size() < offset + written) out.resize(offset + written, 0);
        if (length)
            std::memcpy(out.data() + offset, bytes, length);
        else
            std::memset(out.data() + offset, bytes[2], run);
    }
    at += 3;
    size_t rest = patch_size - at;
    // Exactly three bytes after "EOF" give a size to cut the output to; anything else but none is
    // refused.
    if (rest == 3) {
        size_t cut = get_be(patch + at, 3);
        // A cut can only shorten the output, never lengthen it.
        if (cut > out.size()) {
            *error = "the IPS patch cuts its output to " + std::to_string(cut) +
                     " bytes, past its end at " + std::to_string(out.size());
            return false;
        }
        out.resize(cut);
    } else if (rest != 0) {
        *error =
            "the IPS patch has " + std::to_string(rest) + " bytes after \"EOF\" (a cut size is 3)";
        return false;
    }
    target->swap(out);
    return true;
}
