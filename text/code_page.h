#pragma once
// The Windows Chinese code page, private to text/: its two-byte table and its decoder.

#include <QString>

#include <array>

namespace text {

inline constexpr int lead_count = 0xFE - 0x81 + 1;  // lead bytes 0x81..0xFE
inline constexpr int trail_count = 0xFE - 0x40 + 1; // trail bytes 0x40..0xFE (0x7F unused)
using PairTable = std::array<char16_t, lead_count * trail_count>;

inline bool is_lead(uchar c) {
    return c >= 0x81 && c <= 0xFE;
}
inline bool is_pair_trail(uchar c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
inline int pair_index(uchar lead, uchar trail) {
    return (lead - 0x81) * trail_count + (trail - 0x40);
}

// The two-byte characters by pair_index; zero for a pair the code page rejects.
const PairTable& pair_table();

// Bytes in the code page; what it rejects becomes U+FFFD.
QString decode_chinese(const char* bytes, qsizetype n);

} // namespace text
