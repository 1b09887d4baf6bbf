/*
 * Writes and applies BPS patches. create_bps_patch walks the target greedily and scores possible
 * actions at each offset: a SourceRead at the same place, a SourceCopy that continues the last
 * copy's shift, and SourceCopy or TargetCopy candidates from two PositionIndex hashes of 4-byte
 * windows. It keeps the one saving the most bytes after its encoded cost; unmatched bytes wait and
 * go out as one TargetRead before the next copy. apply_bps_patch checks the patch CRC32, header,
 * source size and CRC32 and the target size before decoding actions into a fresh buffer, then
 * checks the target CRC32 and only then hands the result over.
 */
#include "patch/bps_patch.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t MAGIC_SIZE = 4;   // "BPS1"
constexpr size_t FOOTER_SIZE = 12; // three CRC32s
constexpr int WINDOW = 4;          // bytes hashed to find a copy
constexpr int SLOTS = 4;           // positions kept per hash bucket, the latest first
// Marks a slot that no position has filled, and ends the scan of a bucket.
constexpr uint32_t EMPTY = 0xFFFFFFFF;

std::string crc_text(uint32_t crc) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", unsigned(crc));
    return text;
}

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", (unsigned long long)value);
    return text;
}

uint32_t get_le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void put_le32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(value >> (8 * i)));
}

// Counts the bytes put_bps_number writes for value, with the same minus-one step: 127 takes 1
// byte, 128 takes 2, 16511 takes 2 and 16512 takes 3.
int number_size(uint64_t value) {
    int bytes = 1;
    while (value >= 0x80) {
        value = (value >> 7) - 1;
        ++bytes;
    }
    return bytes;
}

// Where WINDOW-byte sequences of one buffer begin, by hash; each bucket keeps the SLOTS latest
// positions added to it. A buffer larger than the table is sampled every `stride` positions:
// a match is still found from one of the next stride target offsets, and grows backwards.
class PositionIndex {
  public:
    // The table grows with the buffer up to a fixed cap; past that cap, stride samples positions
    // instead.
    PositionIndex(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {
        int bits = 10;
        // Doubles the buckets until they hold the whole buffer or reach the cap. For 10000 bytes
        // that is 12 bits (16384 slots) with stride 1; at the cap, 16 MiB gives stride 2.
        while ((size_t(1) << bits) * SLOTS < size && bits < MAX_BUCKET_BITS)
            ++bits;
        // The hash keeps the top `bits` bits of the 32-bit product.
        shift_ = 32 - bits;
        slots_.assign((size_t(1) << bits) * SLOTS, EMPTY);
        stride_ = std::max<size_t>(1, (size + slots_.size() - 1) / slots_.size());
    }
    // Adds the positions from the last one added up to `end` (those with a whole window).
    void add_up_to(size_t end) {
        // The last whole window starts at size_ - WINDOW, and a buffer shorter than WINDOW gets no
        // positions.
        end = std::min(end, size_ >= WINDOW ? size_ - WINDOW + 1 : 0);
        // Positions are multiples of stride_. A later call resumes from added_, which may already
        // lie past end.
        for (; added_ < end; added_ += stride_) {
            uint32_t* bucket = &slots_[bucket_of(bytes_ + added_) * SLOTS];
            // Pushes the bucket down one slot, dropping its oldest position, so slot 0 holds the
            // newest.
            std::memmove(bucket + 1, bucket, (SLOTS - 1) * sizeof *bucket);
            bucket[0] = uint32_t(added_);
        }
    }
    // The SLOTS positions returned share only a hash, so callers must compare bytes, as
    // common_length does. A 0 from common_length means the hash only collided.
    const uint32_t* candidates(const uint8_t* window) const {
        return &slots_[bucket_of(window) * SLOTS];
    }

  private:
    // 2^21 buckets of SLOTS positions: 32 MiB, a position for every byte of a 8 MiB file.
    static constexpr int MAX_BUCKET_BITS = 21;
    size_t bucket_of(const uint8_t* window) const {
        uint32_t word;
        // memcpy reads the four bytes without alignment needs; callers only hash windows with
        // WINDOW bytes left.
        std::memcpy(&word, window, sizeof word);
        return (word * 2654435761u) >> shift_;
    }
    const uint8_t* bytes_;
    size_t size_;
    int shift_;
    size_t stride_ = 1;
    size_t added_ = 0;
    std::vector<uint32_t> slots_;
};

// Bytes equal from a and b on, at most `limit`.
size_t common_length(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

struct Choice {
    BpsAction kind;
    size_t length;
    size_t from;    // SourceCopy, TargetCopy: where the copy reads
    // Compared across candidates; only a gain above zero beats carrying the bytes in a TargetRead.
    long long gain; // bytes saved against carrying them in the patch
};

class BpsWriter {
  public:
    explicit BpsWriter(std::vector<uint8_t>* out) : out_(out) {}
    void action(BpsAction kind, size_t length) {
        // E.g. a 5-byte TargetCopy (kind 3) is written as 4 << 2 | 3 = 19.
        put_bps_number(out_, uint64_t(length - 1) << 2 | kind);
    }
    // A copy's start as a signed distance from the cursor: the sign in bit 0.
    void relative(size_t from, size_t cursor) {
        long long delta = (long long)from - (long long)cursor;
        // E.g. from 100 with the cursor at 104: delta -4 becomes 4 << 1 | 1 = 9.
        put_bps_number(out_, uint64_t(delta < 0 ? -delta : delta) << 1 | (delta < 0));
    }
    std::vector<uint8_t>* out_;
};

} // namespace

uint32_t bps_crc32(const uint8_t* bytes, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) { // zlib takes at most 4 GiB - 1 a call
        uInt chunk = uInt(std::min(size, size_t(1) << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

// One is subtracted after each continuation byte, so longer encodings start where shorter ones
// end: 128 is written 0x00 0x80, not 0x80 0x01.
void put_bps_number(std::vector<uint8_t>* out, uint64_t value) {
    for (;;) {
        uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out->push_back(0x80 | low);
            return;
        }
        out->push_back(low);
        --value;
    }
}

bool get_bps_number(const uint8_t* bytes, size_t size, size_t* at, uint64_t* value) {
    // shift is the weight of the next seven bits. Adding it after every byte that is not last
    // undoes the writer's minus one.
    uint64_t data = 0, shift = 1;
    for (size_t i = *at; i < size; ++i) {
        uint8_t x = bytes[i];
        uint64_t part;
        if (__builtin_mul_overflow(uint64_t(x & 0x7F), shift, &part) ||
            __builtin_add_overflow(data, part, &data))
            return false;
        if (x & 0x80) {
            *at = i + 1;
            *value = data;
            return true;
        }
        // Refuses a number whose next seven-bit group would no longer fit in 64 bits.
        if (shift > (UINT64_MAX >> 7)) return false;
        shift <<= 7;
        if (__builtin_add_overflow(data, shift, &data)) return false;
    }
    // The bytes ran out before a byte with the top bit set.
    return false;
}

std::vector<uint8_t> create_bps_patch(const uint8_t* source, size_t source_size,
                                      const uint8_t* target, size_t target_size) {
    std::vector<uint8_t> out = {'B', 'P', 'S', '1'};
    // The sizes come first, then a metadata length of zero with no metadata bytes after it.
    put_bps_number(&out, source_size);
    put_bps_number(&out, target_size);
    put_bps_number(&out, 0); // metadata
    BpsWriter writer(&out);
    PositionIndex source_index(source, source_size), target_index(target, target_size);
    // The whole source is indexed up front. The target index only grows to t, so a TargetCopy
    // starts from bytes already written.
    source_index.add_up_to(source_size);
    size_t source_cursor = 0, target_cursor = 0;
    size_t literal_begin = 0;   // target bytes not yet written, carried by a TargetRead
    long long source_shift = 0; // source offset - target offset of the last SourceCopy
    size_t t = 0;
    while (t < target_size) {
        size_t left = target_size - t;
        // The fallback carries one byte in the patch at gain 0, so only a positive gain replaces
        // it.
        Choice best = {BPS_TARGET_READ, 1, 0, 0};
        // The same place in the source: one byte of action and one to restart the literals.
        if (t < source_size) {
            size_t n = common_length(source + t, target + t, std::min(left, source_size - t));
            // E.g. 3 equal bytes gain 1 and are taken, while 2 equal bytes gain 0 and stay
            // literal.
            if ((long long)n - 2 > best.gain) best = {BPS_SOURCE_READ, n, t, (long long)n - 2};
        }
        auto consider = [&](BpsAction kind, const uint32_t* candidates, int count,
                            const uint8_t* from_bytes, size_t from_size, size_t cursor) {
            for (int s = 0; s < count && candidates[s] != EMPTY; ++s) {
                size_t from = candidates[s];
                if (kind == BPS_SOURCE_COPY && from == t) continue; // that is a SourceRead
                // A SourceCopy stops at the source's end. A TargetCopy may run past t into bytes
                // it writes itself, which the applier's byte-by-byte copy allows.
                size_t limit = kind == BPS_TARGET_COPY ? left : std::min(left, from_size - from);
                size_t n = common_length(from_bytes + from, target + t, limit);
                if (n == 0) continue;
                long long delta = (long long)from - (long long)cursor;
                // The cost is the action number, the offset, and one byte for the TargetRead that
                // restarts afterwards: 10 bytes at distance 0 cost 3 and gain 7.
                long long cost = number_size(uint64_t(n - 1) << 2) +
                                 number_size(uint64_t(delta < 0 ? -delta : delta) << 1) + 1;
                // A strict comparison keeps the earlier candidate on a tie. The order is
                // SourceRead, followed shift, source index, then target index.
                if ((long long)n - cost > best.gain) best = {kind, n, from, (long long)n - cost};
            }
        };
        // Where the last source copy would go on: after an inserted or changed stretch the rest
        // of the source usually follows at the same distance.
        long long followed = (long long)t + source_shift;
        // followed can fall below zero or past the source after a shift, so it is tested before
        // use.
        if (followed >= 0 && (unsigned long long)followed < source_size) {
            const uint32_t follow[1] = {uint32_t(followed)};
            consider(BPS_SOURCE_COPY, follow, 1, source, source_size, source_cursor);
        }
        if (left >= size_t(WINDOW)) {
            // Only positions before t enter the index, keeping a TargetCopy's start behind the
            // bytes being written.
            target_index.add_up_to(t);
            consider(BPS_SOURCE_COPY, source_index.candidates(target + t), SLOTS, source,
                     source_size, source_cursor);
            consider(BPS_TARGET_COPY, target_index.candidates(target + t), SLOTS, target,
                     target_size, target_cursor);
        }
        // The byte stays between literal_begin and t for the next TargetRead.
        if (best.gain <= 0) {
            ++t; // carried in the patch
            continue;
        }
        // A copy found late (the source index is sampled) also takes the waiting bytes before
        // it that match.
        if (best.kind == BPS_SOURCE_COPY || best.kind == BPS_TARGET_COPY) {
            const uint8_t* from_bytes = best.kind == BPS_SOURCE_COPY ? source : target;
            // Backing up never goes past literal_begin, so bytes already encoded are never taken
            // twice. With stride 2, a match first seen at t may really start at t - 1.
            while (t > literal_begin && best.from > 0 &&
                   from_bytes[best.from - 1] == target[t - 1]) {
                --t;
                --best.from;
                ++best.length;
            }
        }
        if (literal_begin < t) {
            writer.action(BPS_TARGET_READ, t - literal_begin);
            out.insert(out.end(), target + literal_begin, target + t);
        }
        writer.action(best.kind, best.length);
        if (best.kind == BPS_SOURCE_COPY) {
            // The shift is taken after backing up, so the next offset's follow candidate continues
            // this copy exactly.
            source_shift = (long long)best.from - (long long)t;
            writer.relative(best.from, source_cursor);
            // The cursors mirror the applier's: each ends at from + length, and the next copy's
            // offset is relative to it.
            source_cursor = best.from + best.length;
        } else if (best.kind == BPS_TARGET_COPY) {
            writer.relative(best.from, target_cursor);
            target_cursor = best.from + best.length;
        }
        t += best.length;
        literal_begin = t;
    }
    // Bytes still waiting at the end need one last TargetRead.
    if (literal_begin < t) {
        writer.action(BPS_TARGET_READ, t - literal_begin);
        out.insert(out.end(), target + literal_begin, target + t);
    }
    put_le32(&out, bps_crc32(source, source_size));
    put_le32(&out, bps_crc32(target, target_size));
    // The patch CRC32 covers everything before it, including the source and target CRC32s just
    // appended.
    put_le32(&out, bps_crc32(out.data(), out.size()));
    return out;
}

bool apply_bps_patch(const uint8_t* source, size_t source_size, const uint8_t* patch,
                     size_t patch_size, size_t max_target_size, std::vector<uint8_t>* target,
                     std::string* error) {
    if (patch_size < MAGIC_SIZE || std::memcmp(patch, "BPS1", MAGIC_SIZE) != 0) {
        *error = "not a BPS patch: it does not start with \"BPS1\"";
        return false;
    }
    // The smallest patch is the magic, three one-byte numbers and the 12-byte footer: 19 bytes.
    if (patch_size < MAGIC_SIZE + 3 + FOOTER_SIZE) {
        *error = "the BPS patch is cut short: " + std::to_string(patch_size) + " bytes";
        return false;
    }
    const size_t actions_end = patch_size - FOOTER_SIZE;
    const uint32_t stored_patch_crc = get_le32(patch + patch_size - 4);
    // The patch CRC32 is checked before any parsing, so damage is reported as such rather than as
    // a bad action.
    const uint32_t patch_crc = bps_crc32(patch, patch_size - 4);
    if (patch_crc != stored_patch_crc) {
        *error = "the BPS patch is damaged: its bytes have CRC32 " + crc_text(patch_crc) +
                 ", it says " + crc_text(stored_patch_crc);
        return false;
    }
    size_t at = MAGIC_SIZE;
    uint64_t wanted_source_size, target_size, metadata_size;
    // Numbers are read only up to actions_end, so they never run into the footer. The metadata
    // bound is a subtraction so it cannot overflow.
    if (!get_bps_number(patch, actions_end, &at, &wanted_source_size) ||
        !get_bps_number(patch, actions_end, &at, &target_size) ||
        !get_bps_number(patch, actions_end, &at, &metadata_size) ||
        metadata_size > actions_end - at) {
        *error = "the BPS patch's header is damaged";
        return false;
    }
    at += metadata_size;
    const uint32_t wanted_source_crc = get_le32(patch + actions_end);
    const uint32_t wanted_target_crc = get_le32(patch + actions_end + 4);
    const uint32_t source_crc = bps_crc32(source, source_size);
    if (wanted_source_size != source_size || wanted_source_crc != source_crc) {
        *error = "the patch was made for another file: it expects " +
                 std::to_string(wanted_source_size) + " bytes with CRC32 " +
                 crc_text(wanted_source_crc) + ", the file given has " +
                 std::to_string(source_size) + " bytes with CRC32 " + crc_text(source_crc);
        return false;
    }
    if (target_size > max_target_size) {
        *error = "the patch makes a file of " + std::to_string(target_size) +
                 " bytes, more than the " + std::to_string(max_target_size) + " allowed";
        return false;
    }
    // The buffer is allocated only after target_size is known to be within max_target_size.
    std::vector<uint8_t> out(target_size);
    size_t written = 0;
    uint64_t source_cursor = 0, target_cursor = 0;
    while (at < actions_end) {
        const size_t action_at = at;
        uint64_t number;
        if (!get_bps_number(patch, actions_end, &at, &number)) {
            *error = "the BPS patch's action at byte " + hex(action_at) + " is damaged";
            return false;
        }
        const BpsAction kind = BpsAction(number & 3);
        // Lengths start at 1, so every action writes at least one byte and the loop always moves
        // on.
        const uint64_t length = (number >> 2) + 1;
        auto refuse = [&](const std::string& why) {
            *error = "the BPS patch's action at byte " + hex(action_at) + " " + why;
            return false;
        };
        // The subtraction cannot wrap, since written never exceeds out.size().
        if (length > out.size() - written)
            return refuse("writes past the target's " + std::to_string(out.size()) + " bytes");
        switch (kind) {
        case BPS_SOURCE_READ:
            // A SourceRead copies from the same offset it writes to.
            if (written > source_size || length > source_size - written)
                return refuse("reads past the source's end");
            std::memcpy(out.data() + written, source + written, length);
            break;
        case BPS_TARGET_READ:
            if (length > actions_end - at) return refuse("carries more bytes than the patch holds");
            std::memcpy(out.data() + written, patch + at, length);
            at += length;
            break;
        case BPS_SOURCE_COPY:
        case BPS_TARGET_COPY: {
            uint64_t relative;
            if (!get_bps_number(patch, actions_end, &at, &relative))
                return refuse("has a damaged offset");
            // The reference makes changes persist in the cursor of the matching kind across
            // actions.
            uint64_t& cursor = kind == BPS_SOURCE_COPY ? source_cursor : target_cursor;
            uint64_t distance = relative >> 1;
            if (relative & 1) {
                // Bit 0 set means backwards: cursor 10 with relative 9 moves back 4 to 6.
                if (distance > cursor) return refuse("copies from before the start");
                cursor -= distance;
            } else {
                if (distance > UINT64_MAX - cursor) return refuse("copies from past the end");
                cursor += distance;
            }
            if (kind == BPS_SOURCE_COPY) {
                if (cursor > source_size || length > source_size - cursor)
                    return refuse("copies from past the source's end");
                std::memcpy(out.data() + written, source + cursor, length);
            } else {
                // Byte by byte: a copy may read what it has just written (a run).
                if (cursor >= written) return refuse("copies target bytes not yet written");
                for (uint64_t i = 0; i < length; ++i)
                    out[written + i] = out[cursor + i];
            }
            // The cursor ends where the copy ended, as create_bps_patch assumes when it writes the
            // next offset.
            cursor += length;
            break;
        }
        }
        written += length;
    }
    // A patch whose actions stop early leaves the tail unwritten, which is refused here.
    if (written != out.size()) {
        *error = "the BPS patch ends after " + std::to_string(written) + " of the target's " +
                 std::to_string(out.size()) + " bytes";
        return false;
    }
    const uint32_t target_crc = bps_crc32(out.data(), out.size());
    if (target_crc != wanted_target_crc) {
        *error = "the patched file has CRC32 " + crc_text(target_crc) + ", the patch expects " +
                 crc_text(wanted_target_crc);
        return false;
    }
    // *target is replaced only once every check has passed.
    target->swap(out);
    return true;
}
