#include "data/background.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// Square plates; 32 divides both 320 and 256, so the grid wraps with the picture.
constexpr int PLATE = 32;
static_assert(BACKGROUND_WIDTH % PLATE == 0 && BACKGROUND_HEIGHT % PLATE == 0,
              "plates must tile the picture exactly");

// Indices 1..254 hold one ramp from the darkest groove to the brightest copper.
constexpr int RAMP_FIRST = 1;
constexpr int RAMP_LAST = 254;

struct RampStop {
    double at;               // 0..1 along the ramp
    double red, green, blue; // 6-bit components
};

const RampStop RAMP_STOPS[] = {
    // at    red   green blue
    {0.00, 4, 0, 1},    // groove, almost black
    {0.30, 17, 3, 2},   // deep red
    {0.60, 33, 11, 5},  // copper
    {0.85, 45, 22, 10}, // bright copper
    {1.00, 52, 32, 18}, // highlight, still far from the white of the about box
};

void fill_palette(uint8_t palette[BACKGROUND_COLOURS][3]) {
    for (int i = 0; i < BACKGROUND_COLOURS; ++i)
        palette[i][0] = palette[i][1] = palette[i][2] = 0;
    palette[BACKGROUND_WHITE][0] = palette[BACKGROUND_WHITE][1] = palette[BACKGROUND_WHITE][2] = 63;

    const int stop_count = sizeof RAMP_STOPS / sizeof RAMP_STOPS[0];
    for (int i = RAMP_FIRST; i <= RAMP_LAST; ++i) {
        const double t = double(i - RAMP_FIRST) / (RAMP_LAST - RAMP_FIRST);
        int s = 0;
        while (s + 2 < stop_count && t > RAMP_STOPS[s + 1].at)
            ++s;
        const RampStop& a = RAMP_STOPS[s];
        const RampStop& b = RAMP_STOPS[s + 1];
        const double f = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
        palette[i][0] = uint8_t(std::lround(a.red + (b.red - a.red) * f));
        palette[i][1] = uint8_t(std::lround(a.green + (b.green - a.green) * f));
        palette[i][2] = uint8_t(std::lround(a.blue + (b.blue - a.blue) * f));
    }
}

// A small fixed variation per plate, so the plates do not look stamped.
double plate_variation(int plate_x, int plate_y) {
    uint32_t h = uint32_t(plate_x) * 73856093u ^ uint32_t(plate_y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 1000) / 1000.0 - 0.5; // -0.5 .. 0.5
}

// Brightness 0..1 of one pixel.
double brightness(int x, int y) {
    const int u = x % PLATE;
    const int v = y % PLATE;

    // Whole periods in both directions keep the sheen continuous across the tiling.
    const double phase = 2 * PI * (double(x) / BACKGROUND_WIDTH + double(y) / BACKGROUND_HEIGHT);
    const double wave = 0.5 + 0.5 * std::sin(phase);
    const double sheen = wave * wave; // narrow bright bands over broad shade, like polished metal

    if (u == 0 || v == 0) return 0.02 + 0.06 * sheen;

    // The plate face is slightly domed: lighter towards its upper left.
    const double across = double(u + v) / (2 * PLATE);
    double face =
        0.40 + 0.26 * sheen + 0.04 * plate_variation(x / PLATE, y / PLATE) - 0.10 * across;
    if (u <= 2 || v <= 2)
        face += 0.08 * (3 - std::min(u, v)); // light catches the upper and left bevel
    else if (u >= PLATE - 2 || v >= PLATE - 2)
        face -= 0.08 * (std::max(u, v) - (PLATE - 3));
    return std::clamp(face, 0.0, 1.0);
}

} // namespace

void draw_background(uint8_t pixels[BACKGROUND_HEIGHT][BACKGROUND_WIDTH],
                     uint8_t palette[BACKGROUND_COLOURS][3]) {
    fill_palette(palette);
    for (int y = 0; y < BACKGROUND_HEIGHT; ++y)
        for (int x = 0; x < BACKGROUND_WIDTH; ++x)
            pixels[y][x] =
                uint8_t(RAMP_FIRST + std::lround(brightness(x, y) * (RAMP_LAST - RAMP_FIRST)));
}
