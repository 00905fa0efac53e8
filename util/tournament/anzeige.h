#pragma once
// What the tournament window shows, computed without widgets: the ranking
// grid (15 rows of place, team, games, points, goals, difference), the next
// picture of the rotation and where a picture is drawn in its box.
//
// Thread safety: the ranking reads the calling thread's KTEAMS work area
// (the window's on the UI thread, its own on a refresh thread).

#include <array>
#include <string>
#include <vector>

namespace juv::kicker {

inline constexpr int kRankingRows = 15;
using RankingRow = std::array<std::string, 6>;
using RankingCells = std::array<RankingRow, kRankingRows>;

// The ranking from KTEAMS in order 2, best team (last record) first; rows
// without a team are empty.
RankingCells RankingCaptions();

// The picture after `current` in the rotation: the entry after the first
// one equal to `current`, else the first entry; `current` itself when the
// list is empty.
std::string NextGrafikFilename(const std::vector<std::string>& list, const std::string& current);

// True for a name the window can draw (".JPG" or ".GIF" anywhere in it).
bool IsDrawablePicture(const std::string& name);

// A rectangle in layout units, origin at the lower left.
struct Box {
  int left = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};

// The picture box of the tournament window.
inline constexpr Box kPictureBox{6, 20, 285, 80};

// A picture of `width` x `height` shrunk proportionally to fit `box` (never
// enlarged) and centred in it.
Box FitPicture(int width, int height, const Box& box = kPictureBox);

}  // namespace juv::kicker
