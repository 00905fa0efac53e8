#include "platform/gui/pictures.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/gui/events.h"

namespace plat::gui {
namespace {

TEST(PictureTest, EveryNumberedPictureCanBeDrawnSmallAndLarge) {
  EnsureApplication();
  const int numbers[] = {
      kPictureWindowIcon,  kPictureArrowLeft, kPictureArrowRight, kPictureSearch, kPictureDetails,
      kPictureInformation, kPictureWarning,   kPictureQuestion,   kPictureError,  kPictureBusyIdle,
      kPictureBusyWorking, kPictureArrowUp,   kPictureArrowDown};
  for (int n : numbers) {
    SCOPED_TRACE(n);
    const std::optional<QPixmap> small = internal::PictureOf(n);
    ASSERT_TRUE(small.has_value());
    EXPECT_FALSE(small->isNull());
    if (n >= kPictureArrowLeft) {
      const std::optional<QPixmap> large = internal::PictureOf(n + kPictureLargeOffset);
      ASSERT_TRUE(large.has_value());
      EXPECT_GT(large->width(), small->width());
    }
  }
  EXPECT_FALSE(internal::PictureOf(4711).has_value());
}

TEST(PictureTest, TheMemoWindowsPicturesHaveTheirLargeForms) {
  EnsureApplication();
  for (int n : {kPictureCopy, kPictureRedCross, kPicturePageArrowLeft, kPictureRemoveLineBreaks}) {
    SCOPED_TRACE(n);
    const std::optional<QPixmap> small = internal::PictureOf(n);
    const std::optional<QPixmap> large = internal::PictureOf(n + kPictureLargeOffset);
    ASSERT_TRUE(small.has_value() && large.has_value());
    EXPECT_GT(large->width(), small->width());
  }
}

TEST(PictureTest, TheCodeListEditorsPicturesHaveTheirLargeForms) {
  EnsureApplication();
  for (int n : {kPictureOpenFolder, kPictureUndo, kPictureSave, kPicturePrinter, kPictureNewPage,
                kPicturePageArrowOut, kPictureDesigner, kPictureMail, kPictureDial}) {
    SCOPED_TRACE(n);
    const std::optional<QPixmap> small = internal::PictureOf(n);
    const std::optional<QPixmap> large = internal::PictureOf(n + kPictureLargeOffset);
    ASSERT_TRUE(small.has_value() && large.has_value());
    EXPECT_GT(large->width(), small->width());
  }
}

TEST(PictureTest, EveryMotifIsItsOwnPictureAtButtonSize) {
  EnsureApplication();
  std::set<std::string> files;
  for (int n = kPictureFirstMotif; n <= kPictureLastMotif; ++n) {
    SCOPED_TRACE(n);
    const std::optional<std::string> file = PictureFile(n);
    ASSERT_TRUE(file.has_value());
    files.insert(std::filesystem::canonical(*file).string());
    const std::optional<QPixmap> motif = internal::PictureOf(n);
    ASSERT_TRUE(motif.has_value());
    EXPECT_EQ(std::max(motif->width(), motif->height()), 100);
  }
  EXPECT_EQ(files.size(), 128u);
  EXPECT_FALSE(PictureFile(kPictureFirstMotif - 1).has_value());
  EXPECT_FALSE(PictureFile(kPictureLastMotif + 1).has_value());
}

TEST(PictureTest, BusyLightHasItsFixedSizes) {
  EnsureApplication();
  EXPECT_EQ(internal::PictureOf(kPictureBusyIdle)->size(), QSize(25, 13));
  EXPECT_EQ(internal::PictureOf(kPictureBusyWorking + kPictureLargeOffset)->size(), QSize(33, 17));
}

}  // namespace
}  // namespace plat::gui
