#include "form1.h"
#include "rules.h"

#include <bit>

void Form1::Randomize(float seed)
{
    m_generator.seed(std::bit_cast<std::uint32_t>(seed));
}

float Form1::Rnd()
{
    return rules::unitFloat(m_generator());
}
