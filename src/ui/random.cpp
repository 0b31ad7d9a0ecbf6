#include "form1.h"

#include <bit>

void Form1::Randomize(float seed)
{
    m_generator.seed(std::bit_cast<std::uint32_t>(seed));
}

// Uniform in [0, 1) and never 1: the top 24 bits of a draw, which a float holds exactly.
// (std::generate_canonical and uniform_real_distribution<float> may round up to 1.)

float Form1::Rnd()
{
    return float(m_generator() >> 8) * 0x1p-24f;
}
