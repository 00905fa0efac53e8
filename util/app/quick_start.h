#pragma once
// The quick-start buttons as data: what a slot value means, which picture a
// button shows, where it goes, and how the layout is written back into the
// local parameter file. The bar on the main window (quick_start_bar.h), the
// layout dialog (ssb_definition.h) and the button configuration dialog
// (ssb_konfiguration.h) only show what these functions decide.
//
// Slot value: "<picture>;<candidate>", e.g. "1054;4". Each part is read as
// the number at its start (text that does not start with a number reads as
// 0); an empty value or one without ";" leaves the slot unassigned.
// Candidates are numbered from 1 in QuickStart().aSSB_Defines.
//
// Thread safety: any thread; nothing here keeps state.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/main_window_config.h"
#include "util/app/app_start.h"

namespace juv {

inline constexpr int kFirstMotif = 1001;
inline constexpr int kLastMotif = 1128;
inline constexpr int kQuickStartSlots = kQuickStartParameters;  // 50
inline constexpr int kQuickStartColumns = 10;
inline constexpr int kQuickStartRows = 5;

// A picture number that is one of the 128 button pictures.
bool IsMotif(int picture);

// The two numbers of a slot value; nullopt when the slot is unassigned
// (empty, or no ";"). The candidate is not checked here.
struct SlotValue {
  int picture = 0;
  int candidate = 0;
  bool operator==(const SlotValue&) const = default;
};
std::optional<SlotValue> ParseSlotValue(std::string_view value);
// "<picture>;<candidate>" as plain integers.
std::string SlotValueText(int picture, int candidate);

// Whether `candidate` names a row of `candidates`.
bool UsableCandidate(int candidate, const std::vector<QuickStartCandidate>& candidates);

// What a button shows: a motif, or the candidate's caption as its label
// when neither the slot nor the candidate has a motif (motif 0 then).
struct ButtonPicture {
  int motif = 0;
  std::string text{};
  bool operator==(const ButtonPicture&) const = default;
};
// REQUIRES: `candidate` is usable.
ButtonPicture ResolvePicture(int picture, int candidate,
                             const std::vector<QuickStartCandidate>& candidates);

// Row and column (from 1) of slot 1 to 50: ten slots a row.
struct SlotPlace {
  int row = 0;
  int column = 0;
  bool operator==(const SlotPlace&) const = default;
};
SlotPlace PlaceOfSlot(int slot);

// One button of the bar.
struct BarButton {
  int slot = 0;  // 1 to 50: its grid place
  ButtonPicture picture{};
  int candidate = 0;  // usable
};
// The buttons the bar shows for the flags and slots of `config`, in slot
// order; unusable rows and slots are skipped silently and keep their place.
std::vector<BarButton> QuickStartBar(const MainWindowConfig& config, const QuickStartLists& lists);

// The bar button's lower-left corner in pixels of a drawing area `height`
// pixels high (origin lower left): 100-pixel squares, 10-pixel gaps, 20
// pixels from the top and left edges.
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};
inline constexpr int kQuickStartButtonEdge = 100;
PixelPoint BarButtonPosition(int slot, int height);

// The grid both dialogs show for the main window's width: 1 x 6 up to 799
// pixels, 2 x 8 up to 1030, 5 x 10 above.
struct GridSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const GridSize&) const = default;
};
GridSize QuickStartGrid(int main_window_width);

// The layout dialog's assignment of one slot: the caption it shows (a
// motif or, after the picture resolution fell back, a text) and its
// candidate; a free slot has none.
struct SlotAssignment {
  ButtonPicture caption{};
  int candidate = 0;
  bool operator==(const SlotAssignment&) const = default;
};
using LayoutAssignments = std::array<std::optional<SlotAssignment>, kQuickStartSlots>;

// The default rows placed in slots 1, 2, ...
LayoutAssignments DefaultAssignments(const QuickStartLists& lists);
// What the layout dialog shows for the members: nothing with the bar off,
// the default rows in default mode, else the stored slots.
LayoutAssignments LoadedAssignments(const MainWindowConfig& config, const QuickStartLists& lists);

// The three flags the layout dialog saves.
struct QuickStartFlags {
  bool buttons = true;     // lSchnellStartButtons
  bool defaults = true;    // lSchnellStartDefault
  bool individual = false; // lSchnellStartIndividuell
};

// The local parameter file's lines after saving: only the quick-start keys
// change. A line whose start equals a key (letter case aside) is replaced;
// a flag key without a line is appended, as is an assigned slot without
// one; a free slot's lines go. Every other line stays as it is. Outside the
// own layout no slot line is written. A slot whose caption is a text is
// stored as "0;<candidate>": the bar then shows the candidate's own picture.
std::vector<std::string> MergeQuickStartLines(const std::vector<std::string>& lines,
                                              const QuickStartFlags& flags,
                                              const LayoutAssignments& slots);

// One page of the configuration dialog's motif grid: the places row by
// row, each with its place number ((row - 1) * 10 + column) and motif, 0
// for a place beyond the last motif.
struct MotifPlace {
  int place = 0;
  int motif = 0;
  bool operator==(const MotifPlace&) const = default;
};
struct MotifPage {
  std::vector<MotifPlace> places{};
  int first = 0;  // nCaptionErsterButton
  int last = 0;   // nCaptionLetzterButton
};
MotifPage MotifPageFrom(int first, GridSize grid);
// The first motif of the next or previous page.
int NextMotifPageStart(const MotifPage& page);
int PreviousMotifPageStart(const MotifPage& page, GridSize grid);

// The configuration dialog's drop-down entries: "0 Button nicht anzeigen",
// then "<number> <caption>" per candidate.
std::vector<std::string> CandidateEntries(const std::vector<QuickStartCandidate>& candidates);

}  // namespace juv
