#pragma once

// The game's decisions over plain numbers, with no window and no state: Form1's procedures
// read the table and the labels, call these, and drive the controls with the answer.

#include <cstdint>
#include <span>

namespace rules
{

// A card's rank, 1 the ace to 13 the king: code mod 13, a remainder of 0 read as a king.
constexpr int rank(int code)
{
    const int r = code % 13;
    return r == 0 ? 13 : r;
}

// Jack, queen and king count 10, an ace 1, the others their rank.
constexpr int cardValue(std::uint8_t code)
{
    const int r = rank(code);
    return r > 10 ? 10 : r;
}

// The total of the codes given: one ace counts 11 when that still leaves the hand at 21 or
// less, however many aces it holds.
constexpr std::uint8_t handTotal(std::span<const std::uint8_t> codes)
{
    std::uint8_t total = 0;
    bool ace = false;
    for (std::uint8_t code : codes) {
        const int r = cardValue(code);
        if (r == 1)
            ace = true;
        total += r;
    }
    if (total <= 11 && ace)
        total += 10;
    return total;
}

enum class Outcome { None, OrdiWins, OrdiLoses, Tie };

// With its two cards the computer stops when it is ahead, even below 17. Being ahead is
// judged on both totals as the labels show them; the thresholds on its stored total.
constexpr Outcome afterTwoCards(int ordiShown, int playerShown, int ordiTotal)
{
    if (ordiShown > playerShown)
        return Outcome::OrdiWins;
    if (playerShown > ordiTotal && ordiTotal > 16)
        return Outcome::OrdiLoses;
    if (playerShown == ordiTotal && ordiTotal > 16)
        return Outcome::Tie;
    return Outcome::None;
}

// From its third card on it stops only at 17 or more, or over 21; None means it draws again.
constexpr Outcome afterCard(int playerShown, int ordiTotal)
{
    if (playerShown > ordiTotal && ordiTotal > 16)
        return Outcome::OrdiLoses;
    if (ordiTotal > 21)
        return Outcome::OrdiLoses;
    if (playerShown < ordiTotal && ordiTotal > 16)
        return Outcome::OrdiWins;
    if (playerShown == ordiTotal && ordiTotal > 16)
        return Outcome::Tie;
    return Outcome::None;
}

// Five cards that still total 16 or less: the deal is settled on the totals, as any other.
constexpr Outcome afterFifthCard(int playerShown, int ordiTotal)
{
    return playerShown > ordiTotal   ? Outcome::OrdiLoses
           : playerShown < ordiTotal ? Outcome::OrdiWins
                                     : Outcome::Tie;
}

// Uniform in [0, 1) and never 1: the top 24 bits of a 32-bit draw, which a float holds
// exactly. (std::generate_canonical and uniform_real_distribution<float> may round up to 1.)
constexpr float unitFloat(std::uint32_t draw)
{
    return float(draw >> 8) * 0x1p-24f;
}

// The code a value in [0, 1) draws from a full deck: its product with 52, whole part, plus 1.
constexpr std::uint8_t cardDrawn(float r)
{
    return std::uint8_t(int(double(r) * 52.0) + 1);
}

// Each card is drawn from a full deck, again and again until it is one not yet dealt;
// dealt is indexed by card code, nonzero for a card already dealt.
template <typename Next>
constexpr std::uint8_t drawUndealt(std::span<const std::int16_t, 53> dealt, Next next)
{
    std::uint8_t x;
    do
        x = cardDrawn(next());
    while (dealt[x]);
    return x;
}

} // namespace rules
