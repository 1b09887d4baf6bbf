/*
 * Converts between PNG files and in-memory pictures with libpng. encode_indexed_png writes 8-bit
 * palette indices into a byte vector, and decode_png_sheet reads a PNG held in memory into a
 * SheetPicture. Each function gives libpng callbacks that move bytes to or from a small local
 * struct and record error text there. Those callbacks then longjmp back to a setjmp in the calling
 * function, which frees libpng's structures and turns the recorded text into *error. *png and
 * *picture are filled only on success.
 */
#include "tools/vandrel_tool/png_sheet.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

// Registered as both the io pointer and the error pointer, so the write callbacks and the error
// callbacks all reach this one object on the caller's stack.
struct PngOutput {
    std::vector<uint8_t> bytes;
    std::string error;
    std::string reason; // libpng warns of the cause before it fails with a general error
};

// libpng calls this for every piece of encoded output, so the whole file builds up in bytes in
// order.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    PngOutput* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    output->bytes.insert(output->bytes.end(), data, data + length);
}

// The bytes already sit in the vector, so there is nothing to flush.
void flush_nothing(png_structp) {}

// libpng reports through here and then longjmps back to the setjmp in encode_indexed_png.
void keep_error(png_structp png, png_const_charp message) {
    PngOutput* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    output->error = message;
    // An error handler must not return to libpng, so control jumps straight to the setjmp branch
    // with the message already stored.
    png_longjmp(png, 1);
}

void keep_warning(png_structp png, png_const_charp message) {
    PngOutput* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    // Only the first warning is kept. It is added in parentheses after the error, so error "X"
    // with an earlier warning "Y" becomes "X (Y)".
    if (output->reason.empty()) output->reason = message;
}

} // namespace

// The steps run in libpng's required order: create the structs, arm setjmp, set the writer, write
// the header, palette and info, then the rows and the end. Output is swapped into *png only after
// png_write_end succeeds.
bool encode_indexed_png(const uint8_t* pixels, uint32_t width, uint32_t height,
                        const uint8_t palette[256][3], std::vector<uint8_t>* png,
                        std::string* error) {
    PngOutput output;
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, keep_error, keep_warning);
    // No setjmp is armed yet, so a creation failure is reported directly instead of through
    // keep_error.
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
        // Reached by longjmp from keep_error. Both structs are freed before the message is built,
        // because libpng cannot be used again after an error.
        png_destroy_write_struct(&writer, &info);
        *error = output.error.empty() ? "libpng failed" : output.error;
        if (!output.reason.empty()) *error += " (" + output.reason + ")";
        return false;
    }
    png_set_write_fn(writer, &output, append_bytes, flush_nothing);
    // Bit depth 8 with a palette colour type means one byte per index, so a row is exactly width
    // bytes of pixels.
    png_set_IHDR(writer, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = png_color{palette[i][0], palette[i][1], palette[i][2]};
    // All 256 entries are always written, whatever indices the picture actually uses.
    png_set_PLTE(writer, info, colours, 256);
    png_write_info(writer, info);
    for (uint32_t y = 0; y < height; y++)
        png_write_row(writer, pixels + size_t(y) * width);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    png->swap(output.bytes);
    return true;
}

namespace {

// position counts the bytes already given to libpng and never passes size. error holds either
// libpng's message or one set by decode_png_sheet before it jumps.
struct PngInput {
    const uint8_t* bytes;
    size_t size;
    size_t position;
    std::string error;
};

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // Written as a subtraction from size rather than an addition to position, which cannot wrap
    // because position never exceeds size. png_error goes on to keep_read_error, which stores the
    // message and jumps.
    if (length > input->size - input->position) png_error(png, "the file ends too early");
    std::memcpy(data, input->bytes + input->position, length);
    input->position += length;
}

void keep_read_error(png_structp png, png_const_charp message) {
    PngInput* input = static_cast<PngInput*>(png_get_error_ptr(png));
    // Only reached through png_error. decode_png_sheet's own jumps call png_longjmp directly, so
    // the message they set is not overwritten here.
    input->error = message;
    png_longjmp(png, 1);
}

// Read warnings are dropped; only an error fails the decode.
void ignore_warning(png_structp, png_const_charp) {}

} // namespace

bool decode_png_sheet(const uint8_t* bytes, size_t size, uint32_t max_width, uint32_t max_height,
                      SheetPicture* picture, std::string* error) {
    // The eight-byte signature is checked before libpng is set up, so non-PNG input gets a plain
    // message.
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    PngInput input = {bytes, size, 0, ""};
    png_structp reader =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, keep_read_error, ignore_warning);
    // The info struct is only created when the reader exists, so this one test covers both
    // creation failures.
    png_infop info = reader ? png_create_info_struct(reader) : nullptr;
    if (!info) {
        png_destroy_read_struct(&reader, nullptr, nullptr);
        *error = "libpng could not start";
        return false;
    }
    // Everything with a destructor lives on the heap behind a plain pointer, which survives
    // the longjmp.
    struct ReadState {
        SheetPicture picture;
        std::vector<png_bytep> rows;
    };
    ReadState* state = new ReadState;
    // result points into state, which both the success path and the setjmp branch delete.
    SheetPicture* result = &state->picture;
    // Reached from libpng errors and from the two explicit png_longjmp calls below. Each of them
    // leaves its text in input.error before jumping.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        delete state;
        *error = input.error.empty() ? "libpng failed" : input.error;
        return false;
    }
    png_set_read_fn(reader, &input, read_bytes);
    png_read_info(reader, info);
    const uint32_t width = png_get_image_width(reader, info);
    const uint32_t height = png_get_image_height(reader, info);
    // png_read_info has read only the header chunks, so an oversized picture is refused before any
    // pixel memory is allocated. For example, 512x300 with limits 256x256 reads "the picture is
    // 512x300 pixels: at most 256x256 expected".
    if (width > max_width || height > max_height) {
        input.error = "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels: at most " + std::to_string(max_width) + "x" +
                      std::to_string(max_height) + " expected";
        png_longjmp(reader, 1);
    }
    const int colour_type = png_get_color_type(reader, info);
    result->width = width;
    result->height = height;
    // Taken from the file's own colour type, before any transform is requested.
    result->indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (result->indexed) {
        png_set_packing(reader); // 1, 2 and 4-bit indices become one byte each
    } else {
        // Together the four transforms turn every non-palette image into 8-bit red, green and
        // blue, three bytes a pixel, whatever its depth, grey or alpha.
        png_set_strip_16(reader);
        png_set_expand(reader); // low-bit grey up to 8 bits, tRNS to alpha
        png_set_strip_alpha(reader);
        png_set_gray_to_rgb(reader);
    }
    // With interlace handling on, png_read_image runs every pass, so the rows come out complete.
    png_set_interlace_handling(reader);
    // Updating the info applies the transforms, so png_get_rowbytes then gives the transformed row
    // size.
    png_read_update_info(reader, info);
    const size_t row_bytes = png_get_rowbytes(reader, info);
    const size_t expected_row = size_t(width) * (result->indexed ? 1 : 3);
    // Guards the layout the buffer below is sized for: width bytes a row for indexed pictures, 3 *
    // width otherwise. Any other layout is refused before rows are written into the buffer.
    if (row_bytes != expected_row) {
        input.error = "unexpected PNG row layout";
        png_longjmp(reader, 1);
    }
    // One contiguous buffer; each entry of rows points at its start plus y * row_bytes.
    result->pixels.resize(row_bytes * height);
    state->rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        state->rows[y] = result->pixels.data() + size_t(y) * row_bytes;
    png_read_image(reader, state->rows.data());
    // A null info pointer lets libpng skip the chunks after the image data.
    png_read_end(reader, nullptr);
    png_destroy_read_struct(&reader, &info, nullptr);
    *picture = std::move(*result);
    delete state;
    return true;
}
