#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "academy/kx_finals_service.h"

// What the KX Finals result page shows, worked out from a result without widgets.
namespace korvex::kx_result_rows {

inline constexpr std::uint32_t kGold = 0xFFFBBF24;
inline constexpr std::uint32_t kSilver = 0xFFC0C0C0;
inline constexpr std::uint32_t kBronze = 0xFFCD7F32;
inline constexpr std::uint32_t kBlue = 0xFF3B82F6;
inline constexpr std::uint32_t kEliminated = 0xFF64748B;
inline constexpr std::uint32_t kBelowPodium = 0xFF94A3B8;
inline constexpr std::uint32_t kScoreGreen = 0xFF22C55E;

struct Row {
    int position = 0;
    std::string nation;
    std::string name;
    std::string totalText;  // one decimal
    std::string status;     // "GOLD" / "SILVER" / "BRONZE", "Elim Rd3", or ""
    std::uint32_t statusColour = kBelowPodium;
    std::uint32_t colour = kBelowPodium;
    bool struck = false;
    bool isUser = false;
    bool operator==(const Row&) const = default;
};

// The medal colour of places 1 to 3; blue for any other.
std::uint32_t placeColour(int place);
// "GOLD", "SILVER", "BRONZE"; else "" (the header shows "<n>th" then).
std::string medal(int place);

// One row per standing, in the result's place order. The podium takes its medals whatever the
// round: the athlete out in the last round stands second and is not struck; places 4 to 8 are
// the athletes out, grey and struck, "Elim Rd <n>". The shooter's row is always gold (struck when
// out at places 4 to 8).
std::vector<Row> rows(const KXFinalsResult& result);

}  // namespace korvex::kx_result_rows
