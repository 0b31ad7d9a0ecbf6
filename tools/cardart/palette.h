#pragma once

#include <array>
#include <cstdint>

struct Rgb {
    std::uint8_t red, green, blue;
};

// The sixteen colours every picture of the set uses, in index order.
constexpr std::array<Rgb, 16> palette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
