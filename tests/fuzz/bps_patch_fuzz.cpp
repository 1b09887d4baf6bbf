// BPS patches: the fuzz input is a flag byte, a source file and a patch to apply to it. With
// bit 0 of the flags the source and patch checksums are set right first, so that the actions
// are reached; the patch's bytes are also taken as a modified file, whose created patch must
// give it back.
#include "patch/bps_patch.h"

#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

constexpr size_t MAX_TARGET = size_t(1) << 20;

void set_le32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    const uint8_t flags = in.take_u8();
    const size_t source_size = in.take_u16() % (in.rest_size() + 1);
    ExactBuffer source(in.rest(), source_size);
    in.skip(source_size);
    ExactBuffer patch(in.rest(), in.rest_size());
    if ((flags & 1) && patch.length() >= 12) {
        uint8_t* footer = patch.data() + patch.length() - 12;
        set_le32(footer, bps_crc32(source.data(), source.length()));
        set_le32(footer + 8, bps_crc32(patch.data(), patch.length() - 4));
    }

    const std::vector<uint8_t> untouched = {0xAB};
    std::vector<uint8_t> target = untouched;
    std::string error;
    if (apply_bps_patch(source.data(), source.length(), patch.data(), patch.length(), MAX_TARGET,
                        &target, &error)) {
        FUZZ_CHECK(target.size() <= MAX_TARGET);
        FUZZ_CHECK(bps_crc32(target.data(), target.size()) ==
                   uint32_t(patch.data()[patch.length() - 8] |
                            patch.data()[patch.length() - 7] << 8 |
                            patch.data()[patch.length() - 6] << 16 |
                            uint32_t(patch.data()[patch.length() - 5]) << 24));
    } else {
        FUZZ_CHECK(target == untouched);
        FUZZ_CHECK(!error.empty());
    }

    std::vector<uint8_t> made =
        create_bps_patch(source.data(), source.length(), patch.data(), patch.length());
    ExactBuffer exact_made(made.data(), made.size());
    std::vector<uint8_t> rebuilt;
    FUZZ_CHECK(apply_bps_patch(source.data(), source.length(), exact_made.data(),
                               exact_made.length(), MAX_TARGET, &rebuilt, &error));
    FUZZ_CHECK(rebuilt == std::vector<uint8_t>(patch.data(), patch.data() + patch.length()));
    return 0;
}
