// IPS patches: the fuzz input is a source file and a patch to apply to it; the patch's bytes
// are also taken as a modified file, whose created patch must give it back.
#include "patch/ips_patch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    const size_t source_size = in.take_u16() % (in.rest_size() + 1);
    ExactBuffer source(in.rest(), source_size);
    in.skip(source_size);
    ExactBuffer patch(in.rest(), in.rest_size());

    const std::vector<uint8_t> untouched = {0xAB};
    std::vector<uint8_t> target = untouched;
    std::string error;
    if (apply_ips_patch(source.data(), source.length(), patch.data(), patch.length(), &target,
                        &error)) {
        // Records reach at most 0xFFFFFF + 0xFFFF; nothing else grows the output.
        FUZZ_CHECK(target.size() <= std::max(source.length(), IPS_REACH - 1 + 0xFFFF));
        FUZZ_CHECK(error.empty());
    } else {
        FUZZ_CHECK(target == untouched);
        FUZZ_CHECK(!error.empty());
    }

    std::vector<uint8_t> made;
    FUZZ_CHECK(create_ips_patch(source.data(), source.length(), patch.data(), patch.length(), &made,
                                &error));
    ExactBuffer exact_made(made.data(), made.size());
    std::vector<uint8_t> rebuilt;
    FUZZ_CHECK(apply_ips_patch(source.data(), source.length(), exact_made.data(),
                               exact_made.length(), &rebuilt, &error));
    FUZZ_CHECK(rebuilt == std::vector<uint8_t>(patch.data(), patch.data() + patch.length()));
    return 0;
}
