// The palette file reader with any bytes: a file is either refused, leaving the palette as it
// was and saying why, or read into 1..256 colours with black behind them. Raw and .act files
// give their bytes back, and every palette read, written again as JASC-PAL text, reads back
// the same.
#include "palette/palette_file.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExactBuffer file(data, size);
    Palette palette;
    memset(&palette, 0xEE, sizeof palette);
    const Palette before = palette;
    std::string error;
    if (!parse_palette_file(file.data(), file.length(), &palette, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(memcmp(&palette, &before, sizeof palette) == 0);
        return 0;
    }
    FUZZ_CHECK(palette.count >= 1 && palette.count <= PALETTE_COLOURS);
    for (int i = palette.count; i < PALETTE_COLOURS; i++)
        FUZZ_CHECK(palette.rgb[i][0] == 0 && palette.rgb[i][1] == 0 && palette.rgb[i][2] == 0);

    const bool text =
        size >= 8 && (memcmp(data, "JASC-PAL", 8) == 0 || memcmp(data, "GIMP", 4) == 0 ||
                      memcmp(data, "\xEF\xBB\xBF", 3) == 0 || data[0] == ' ' || data[0] == '\t');
    if (!text && (size == 768 || size == 772))
        FUZZ_CHECK(memcmp(palette.rgb, data, size_t(palette.count) * 3) == 0);

    std::string jasc = "JASC-PAL\r\n0100\r\n" + std::to_string(palette.count) + "\r\n";
    for (int i = 0; i < palette.count; i++)
        jasc += std::to_string(palette.rgb[i][0]) + " " + std::to_string(palette.rgb[i][1]) + " " +
                std::to_string(palette.rgb[i][2]) + "\r\n";
    Palette again;
    FUZZ_CHECK(parse_palette_file(reinterpret_cast<const uint8_t*>(jasc.data()), jasc.size(),
                                  &again, &error));
    FUZZ_CHECK(again.count == palette.count);
    FUZZ_CHECK(memcmp(again.rgb, palette.rgb, sizeof palette.rgb) == 0);
    return 0;
}
