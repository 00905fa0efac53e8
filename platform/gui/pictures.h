#pragma once
// Pictures by resource number, through one table: free icons of the desktop's
// breeze theme where one fits, small pictures of our own (resources/pictures)
// where none does. A number 1000 higher is the large form of the same picture.
// Thread safety: UI thread only (Qt pixmaps).

#include <optional>
#include <string>

class QPixmap;

namespace plat::gui {

inline constexpr int kPictureWindowIcon = 20;
inline constexpr int kPictureUpdateDone = 501;    // the updater's panel
inline constexpr int kPictureUpdateNew = 502;
inline constexpr int kPictureOpenFolder = 2001;
inline constexpr int kPictureCopy = 2003;
inline constexpr int kPictureArrowLeft = 2005;
inline constexpr int kPicturePageBack = 2006;
inline constexpr int kPictureFirst = 2007;
inline constexpr int kPictureArrowRight = 2008;
inline constexpr int kPicturePageForward = 2009;
inline constexpr int kPictureLast = 2010;
inline constexpr int kPictureSearch = 2012;
inline constexpr int kPictureUndo = 2016;
inline constexpr int kPictureSave = 2018;
inline constexpr int kPicturePrinter = 2019;
inline constexpr int kPictureNewPage = 2020;
inline constexpr int kPictureDetails = 2021;
inline constexpr int kPictureMail = 2023;
inline constexpr int kPictureInformation = 2026;
inline constexpr int kPictureWarning = 2027;
inline constexpr int kPictureQuestion = 2028;
inline constexpr int kPictureError = 2029;
inline constexpr int kPictureBusyIdle = 2033;
inline constexpr int kPictureBusyWorking = 2034;
inline constexpr int kPictureRedCross = 2036;
inline constexpr int kPicturePageArrowLeft = 2037;
inline constexpr int kPicturePageArrowOut = 2038;
inline constexpr int kPictureDefinitions = 2044;  // D E F over a green arrow down
inline constexpr int kPictureArrowUp = 2065;
inline constexpr int kPictureArrowDown = 2066;
inline constexpr int kPicturePlus = 2067;
inline constexpr int kPictureMinus = 2068;
inline constexpr int kPictureDesigner = 2069;
inline constexpr int kPictureDial = 2078;
inline constexpr int kPictureSpreadsheet = 2084;
inline constexpr int kPictureRemoveLineBreaks = 2087;
inline constexpr int kPictureLargeOffset = 1000;
// The quick-start motifs: 1001 to 1128, each 100 x 100 pixels.
inline constexpr int kPictureFirstMotif = 1001;
inline constexpr int kPictureLastMotif = 1128;

// The file a resource number is drawn from; nullopt for an unknown number.
std::optional<std::string> PictureFile(int resource);

namespace internal {
// The picture rendered `edge` pixels on its longer side (0: its own size).
std::optional<QPixmap> PictureOf(int resource, int edge = 0);
}  // namespace internal

}  // namespace plat::gui
