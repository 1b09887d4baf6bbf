#include "tools/vandrel_tool/png_sheet.h"

#include <csetjmp>

#include <png.h>

namespace {

struct PngOutput {
    std::vector<uint8_t> bytes;
    std::string error;
    std::string reason; // libpng warns of the cause before it fails with a general error
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    PngOutput* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    output->bytes.insert(output->bytes.end(), data, data + length);
}

void flush_nothing(png_structp) {}

// libpng reports through here and then longjmps back to the setjmp in encode_indexed_png.
void keep_error(png_structp png, png_const_charp message) {
    PngOutput* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    output->error = message;
    png_longjmp(png, 1);
}

void keep_warning(png_structp png, png_const_charp message) {
    PngOutput* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    if (output->reason.empty()) output->reason = message;
}

} // namespace

bool encode_indexed_png(const uint8_t* pixels, uint32_t width, uint32_t height,
                        const uint8_t palette[256][3], std::vector<uint8_t>* png,
                        std::string* error) {
    PngOutput output;
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, keep_error, keep_warning);
    if (!writer) {
        *error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        *error = "libpng could not start";
        return false;
    }
    // Nothing with a destructor may be created between here and the writes below.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        *error = output.error.empty() ? "libpng failed" : output.error;
        if (!output.reason.empty()) *error += " (" + output.reason + ")";
        return false;
    }
    png_set_write_fn(writer, &output, append_bytes, flush_nothing);
    png_set_IHDR(writer, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = png_color{palette[i][0], palette[i][1], palette[i][2]};
    png_set_PLTE(writer, info, colours, 256);
    png_write_info(writer, info);
    for (uint32_t y = 0; y < height; y++)
        png_write_row(writer, pixels + size_t(y) * width);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    png->swap(output.bytes);
    return true;
}
