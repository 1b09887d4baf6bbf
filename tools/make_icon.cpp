// Writes the program's icon in every size of ICON_SIZES as PNG files laid out as an icon
// theme's folders: OUTPUT_DIR/NxN/apps/vandrel.png.
// Usage: make_icon OUTPUT_DIR
#include "data/icon.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool make_directory(const std::string& path) {
    // An existing path counts as made, so a second run over the same tree succeeds.
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool write_rgba_png(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero. That skips
    // the writing and leaves written false.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y)
            png_write_row(png, &rgba[size_t(y) * size_t(size) * 4]);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) written = false;
    // Any failed write or close removes the partial PNG.
    if (!written) std::remove(path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (int size : ICON_SIZES) {
        const std::string dir = root + "/" + std::to_string(size) + "x" + std::to_string(size);
        const std::string path = dir + "/apps/vandrel.png";
        // mkdir makes one level at a time, so each size creates the root, its own folder and its
        // apps folder in that order. The first failure ends the run with exit 1.
        if (!make_directory(root) || !make_directory(dir) || !make_directory(dir + "/apps") ||
            !write_rgba_png(path, draw_icon(size), size)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
