#include "data/icon.h"

#include <algorithm>
#include <cmath>

#include "data/app_font.h"

namespace {

struct Colour {
    double r, g, b, a; // 0..1, not premultiplied
};

// The program's own colours where it has them (6-bit components scaled to 0..1).
constexpr Colour transparent = {0, 0, 0, 0};
constexpr Colour black = {0, 0, 0, 1};
constexpr Colour white = {1, 1, 1, 1};
constexpr Colour light_yellow = {1, 1, 31.0 / 63, 1};
constexpr Colour dark_red = {15.0 / 63, 0, 0, 1};
constexpr Colour red = {31.0 / 63, 3.0 / 63, 3.0 / 63, 1};
constexpr Colour copper = {45.0 / 63, 22.0 / 63, 10.0 / 63, 1};
constexpr Colour dark_copper = {17.0 / 63, 3.0 / 63, 2.0 / 63, 1};

// The shapes, in units of the side.
constexpr double PLATE_MARGIN = 0.04;
constexpr double PLATE_RADIUS = 0.16; // rounded corners
constexpr double RIM = 0.045;
constexpr double LENS_X = 0.42, LENS_Y = 0.42;
constexpr double LENS_INNER = 0.225, LENS_OUTER = 0.295;
constexpr double HANDLE_FROM = 0.64, HANDLE_TO = 0.86; // along the diagonal
constexpr double HANDLE_RADIUS = 0.075;

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Distance from (x, y) to the inside of the rounded plate; <= 0 inside.
double plate_distance(double x, double y) {
    const double half = 0.5 - PLATE_MARGIN - PLATE_RADIUS;
    const double dx = std::max(std::fabs(x - 0.5) - half, 0.0);
    const double dy = std::max(std::fabs(y - 0.5) - half, 0.0);
    return std::hypot(dx, dy) - PLATE_RADIUS;
}

// Distance from (x, y) to the segment of the diagonal that the handle covers.
double handle_distance(double x, double y) {
    const double along = std::clamp((x + y) / 2, HANDLE_FROM, HANDLE_TO);
    return std::hypot(x - along, y - along);
}

bool glyph_pixel(double x, double y) {
    const double cell = ICON_GLYPH_SIDE / 8;
    const int column = int(std::floor((x - ICON_GLYPH_LEFT) / cell));
    const int row = int(std::floor((y - ICON_GLYPH_TOP) / cell));
    if (column < 0 || column > 7 || row < 0 || row > 7) return false;
    return (app_font_glyph(ICON_GLYPH_CODE)[row] >> (7 - column)) & 1;
}

// The colour at one point of the unit square, topmost shape first.
Colour colour_at(double x, double y) {
    const double lens = std::hypot(x - LENS_X, y - LENS_Y);
    if (lens < LENS_INNER) return glyph_pixel(x, y) ? white : black;
    if (lens < LENS_OUTER) return light_yellow;
    if (handle_distance(x, y) < HANDLE_RADIUS) return copper;

    const double plate = plate_distance(x, y);
    if (plate > 0) return transparent;
    if (plate > -RIM) return mix(copper, dark_copper, (x + y) / 2); // lit from the upper left
    return mix(red, dark_red, y);                                   // like the title line above
}

constexpr int SAMPLES = 8; // per pixel and direction

} // namespace

std::vector<uint8_t> draw_icon(int size) {
    if (size < 1 || size > 4096) return {};
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0; // premultiplied sums
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const Colour c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                               (py + (sy + 0.5) / SAMPLES) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* out = &pixels[(size_t(py) * size_t(size) + size_t(px)) * 4];
            if (a > 0) {
                out[0] = uint8_t(std::lround(r / a * 255));
                out[1] = uint8_t(std::lround(g / a * 255));
                out[2] = uint8_t(std::lround(b / a * 255));
            }
            out[3] = uint8_t(std::lround(a / (SAMPLES * SAMPLES) * 255));
        }
    return pixels;
}
