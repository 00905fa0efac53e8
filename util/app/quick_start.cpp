#include "util/app/quick_start.h"

#include <algorithm>
#include <cstdio>

#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr int kEdge = kQuickStartButtonEdge;
constexpr int kGap = 10;
constexpr int kMargin = 20;

constexpr std::string_view kFlagKeys[] = {"lSchnellStartButtons(L)=", "lSchnellStartDefault(L)=",
                                          "lSchnellStartIndividuell(L)="};

// The whole number at the start of `text`, as VAL reads it; 0 when there is none.
int QuickStartLeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Far beyond any picture or candidate number: stop growing, stay unusable.
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  }
  return static_cast<int>(negative ? -value : value);
}

std::string SlotKey(int slot) {
  char key[32];
  std::snprintf(key, sizeof key, "cSSB_Paramater%02d(C)=", slot);
  return key;
}

bool StartsWithKey(std::string_view line, std::string_view key) {
  return line.size() >= key.size() && xb::Upper(line.substr(0, key.size())) == xb::Upper(key);
}

void PlaceRow(LayoutAssignments& slots, int slot, int picture, int candidate,
              const std::vector<QuickStartCandidate>& candidates) {
  if (!UsableCandidate(candidate, candidates)) return;
  slots[static_cast<size_t>(slot - 1)] =
      SlotAssignment{ResolvePicture(picture, candidate, candidates), candidate};
}

}  // namespace

bool IsMotif(int picture) { return picture >= kFirstMotif && picture <= kLastMotif; }

std::optional<SlotValue> ParseSlotValue(std::string_view value) {
  const size_t semicolon = value.find(';');
  if (value.empty() || semicolon == std::string_view::npos) return std::nullopt;
  return SlotValue{QuickStartLeadingNumber(value),
                   QuickStartLeadingNumber(value.substr(semicolon + 1))};
}

std::string SlotValueText(int picture, int candidate) {
  return std::to_string(picture) + ";" + std::to_string(candidate);
}

bool UsableCandidate(int candidate, const std::vector<QuickStartCandidate>& candidates) {
  return candidate > 0 && candidate <= static_cast<int>(candidates.size());
}

ButtonPicture ResolvePicture(int picture, int candidate,
                             const std::vector<QuickStartCandidate>& candidates) {
  const QuickStartCandidate& row = candidates[static_cast<size_t>(candidate - 1)];
  if (IsMotif(picture)) return {picture, {}};
  if (IsMotif(row.bitmap)) return {row.bitmap, {}};
  return {0, row.caption};
}

SlotPlace PlaceOfSlot(int slot) {
  const int row = (slot + 9) / 10;
  int column = slot;
  while (column > 10) column -= 10;
  return {row, column};
}

std::vector<BarButton> QuickStartBar(const MainWindowConfig& config, const QuickStartLists& lists) {
  std::vector<BarButton> buttons;
  if (!config.lSchnellStartButtons) return buttons;
  const std::vector<QuickStartCandidate>& candidates = lists.aSSB_Defines;
  const auto add = [&](int slot, int picture, int candidate) {
    if (!UsableCandidate(candidate, candidates)) return;
    buttons.push_back({slot, ResolvePicture(picture, candidate, candidates), candidate});
  };
  if (config.lSchnellStartDefault) {
    for (size_t i = 0; i < lists.aSSB_Default.size() && i < kQuickStartSlots; ++i) {
      add(static_cast<int>(i) + 1, lists.aSSB_Default[i].bitmap, lists.aSSB_Default[i].candidate);
    }
    return buttons;
  }
  for (int slot = 1; slot <= kQuickStartSlots; ++slot) {
    const std::optional<SlotValue> value =
        ParseSlotValue(config.cSSB_Paramater[static_cast<size_t>(slot - 1)]);
    if (value) add(slot, value->picture, value->candidate);
  }
  return buttons;
}

PixelPoint BarButtonPosition(int slot, int height) {
  const SlotPlace place = PlaceOfSlot(slot);
  return {kMargin + (place.column - 1) * (kEdge + kGap),
          height - kMargin - place.row * kEdge - (place.row - 1) * kGap};
}

GridSize QuickStartGrid(int main_window_width) {
  if (main_window_width > 1030) return {5, 10};
  if (main_window_width > 799) return {2, 8};
  return {1, 6};
}

LayoutAssignments DefaultAssignments(const QuickStartLists& lists) {
  LayoutAssignments slots{};
  for (size_t i = 0; i < lists.aSSB_Default.size() && i < kQuickStartSlots; ++i) {
    PlaceRow(slots, static_cast<int>(i) + 1, lists.aSSB_Default[i].bitmap,
             lists.aSSB_Default[i].candidate, lists.aSSB_Defines);
  }
  return slots;
}

LayoutAssignments LoadedAssignments(const MainWindowConfig& config, const QuickStartLists& lists) {
  if (!config.lSchnellStartButtons) return {};
  if (config.lSchnellStartDefault) return DefaultAssignments(lists);
  LayoutAssignments slots{};
  for (int slot = 1; slot <= kQuickStartSlots; ++slot) {
    const std::optional<SlotValue> value =
        ParseSlotValue(config.cSSB_Paramater[static_cast<size_t>(slot - 1)]);
    if (value) PlaceRow(slots, slot, value->picture, value->candidate, lists.aSSB_Defines);
  }
  return slots;
}

std::vector<std::string> MergeQuickStartLines(const std::vector<std::string>& lines,
                                              const QuickStartFlags& flags,
                                              const LayoutAssignments& slots) {
  std::vector<std::string> out = lines;
  const bool values[] = {flags.buttons, flags.defaults, flags.individual};
  for (size_t k = 0; k < std::size(kFlagKeys); ++k) {
    const std::string line = std::string(kFlagKeys[k]) + (values[k] ? "TRUE" : "FALSE");
    bool found = false;
    for (std::string& existing : out) {
      if (!StartsWithKey(existing, kFlagKeys[k])) continue;
      existing = line;
      found = true;
    }
    if (!found) out.push_back(line);
  }

  for (int slot = 1; slot <= kQuickStartSlots; ++slot) {
    const std::string key = SlotKey(slot);
    std::string value;
    // Neither the bar switched off nor the default layout leaves slot lines.
    const std::optional<SlotAssignment>& assigned = slots[static_cast<size_t>(slot - 1)];
    if (flags.individual && assigned && assigned->candidate != 0) {
      value = SlotValueText(assigned->caption.motif, assigned->candidate);
    }
    bool found = false;
    std::vector<std::string> next;
    next.reserve(out.size() + 1);
    for (std::string& existing : out) {
      if (!StartsWithKey(existing, key)) {
        next.push_back(std::move(existing));
        continue;
      }
      found = true;
      if (!value.empty()) next.push_back(key + value);
    }
    if (!found && !value.empty()) next.push_back(key + value);
    out = std::move(next);
  }
  return out;
}

MotifPage MotifPageFrom(int first, GridSize grid) {
  MotifPage page;
  page.first = first;
  page.last = first - 1;
  int motif = first;
  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= grid.columns; ++column) {
      const int place = (row - 1) * kQuickStartColumns + column;
      if (motif <= kLastMotif) {
        page.places.push_back({place, motif});
        page.last = motif++;
      } else {
        page.places.push_back({place, 0});
      }
    }
  }
  return page;
}

int NextMotifPageStart(const MotifPage& page) { return page.last + 1; }

int PreviousMotifPageStart(const MotifPage& page, GridSize grid) {
  return std::max(kFirstMotif, page.first - grid.rows * grid.columns);
}

std::vector<std::string> CandidateEntries(const std::vector<QuickStartCandidate>& candidates) {
  std::vector<std::string> entries = {"0 Button nicht anzeigen"};
  for (size_t i = 0; i < candidates.size(); ++i) {
    entries.push_back(std::to_string(i + 1) + " " + candidates[i].caption);
  }
  return entries;
}

}  // namespace juv
