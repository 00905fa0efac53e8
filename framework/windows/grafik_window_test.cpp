#include "framework/windows/grafik_window.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/windows/free_windows.h"
#include "platform/gui/events.h"
#include "platform/gui/raster_picture.h"
#include "platform/gui/runtime.h"
#include "platform/os/testing/host_sandbox.h"

namespace juv {
namespace {

using plat::gui::Size;

std::string BigEndian(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
  return BigEndian(static_cast<uint32_t>(data.size())) + body +
         BigEndian(static_cast<uint32_t>(crc));
}

// A grey PNG of that size.
std::string Png(int width, int height) {
  std::string rows;
  rows.reserve(static_cast<size_t>(width + 1) * height);
  for (int y = 0; y < height; ++y) {
    rows.push_back('\0');  // no filter
    rows.append(static_cast<size_t>(width), static_cast<char>(y % 256));
  }
  uLongf packed_size = compressBound(rows.size());
  std::string packed(packed_size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                     reinterpret_cast<const Bytef*>(rows.data()), rows.size()),
            Z_OK);
  packed.resize(packed_size);
  const std::string header = BigEndian(width) + BigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", packed) +
         Chunk("IEND", "");
}

TEST(GrafikKindTest, TheExtensionAtTheEndDecidesInAnyCase) {
  struct Case {
    const char* name;
    GrafikKind kind;
  };
  const Case cases[] = {
      {R"(C:\Bilder\x.png)", GrafikKind::kRaster},  {R"(C:\Bilder\X.BMP)", GrafikKind::kRaster},
      {"a.Gif", GrafikKind::kRaster},                {"a.jpg", GrafikKind::kRaster},
      {"a.emf", GrafikKind::kMetafile},              {"a.MET", GrafikKind::kMetafile},
      {"x.jpeg", GrafikKind::kNone},                 {"x.tif", GrafikKind::kNone},
      {R"(C:\a.BMP\notiz.txt)", GrafikKind::kNone},  {"x.png.txt", GrafikKind::kNone},
      {"", GrafikKind::kNone},                       {"png", GrafikKind::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GrafikKindOf(c.name), c.kind);
  }
}

TEST(GrafikShownSizeTest, ShrinksInProportionAndNeverBelowForty) {
  struct Case {
    Size picture, shown;
  };
  const Case cases[] = {
      {{3740, 1000}, {1870, 500}},   // f = 1870 / 3740
      {{1000, 2060}, {500, 1030}},   // f = 1030 / 2060
      {{1800, 1000}, {1800, 1000}},  // fits
      {{1870, 1030}, {1870, 1030}},  // exactly the limits
      {{20, 10}, {40, 40}},
      {{0, 0}, {40, 40}},
      {{4000, 4000}, {1030, 1030}},  // the tighter of the two limits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width << " x " << c.picture.height);
    EXPECT_EQ(GrafikShownSize(c.picture, {1920, 1080}), c.shown);
  }
}

class GrafikWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    sandbox_.SetEnv("JUV_DRIVE_C", (sandbox_.root() / "C").string());
  }
  void TearDown() override {
    CloseFreeWindows();
    EXPECT_TRUE(responder_.failures().empty());
  }
  void Put(const std::string& name, const std::string& bytes) { sandbox_.Put("C/" + name, bytes); }

  plat::os::testing::HostSandbox sandbox_{"fw_grafik"};
  TestResponder responder_;
  ResponderScope scope_{responder_};
};

TEST_F(GrafikWindowTest, ShowsTheRasterPictureShrunkToTheDesktop) {
  const Size desktop = plat::gui::DesktopSize();
  for (const Size picture : {Size{3740, 1000}, Size{1000, 2060}, Size{300, 200}, Size{20, 10}}) {
    SCOPED_TRACE(testing::Message() << picture.width << " x " << picture.height);
    Put("x.png", Png(picture.width, picture.height));
    plat::gui::Dialog* w = JUV_GRAFIK_WINDOW(R"(C:\x.png)");
    ASSERT_NE(w, nullptr);
    const Size shown = GrafikShownSize(picture, desktop);
    EXPECT_EQ(w->ClientSize(), shown);
    EXPECT_EQ(w->title(), R"(C:\x.png)");
    ASSERT_EQ(w->drawing_area()->children().size(), 1u);
    auto* view = dynamic_cast<plat::gui::PictureView*>(w->drawing_area()->children().front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), shown);  // the picture stretched over the whole area
    EXPECT_EQ(view->picture()->size(), picture);
    EXPECT_EQ(w->position(), (plat::gui::Point{(desktop.width - w->size().width) / 2,
                                               (desktop.height - w->size().height) / 2}));
  }
  EXPECT_EQ(OpenFreeWindows().size(), 4u);  // several viewers at a time
  EXPECT_TRUE(responder_.shown().empty());
}

// The sizes on a desktop of 1920 x 1080: the offscreen platform gets such a
// screen when this test starts Qt, as it does when run alone (ctest runs
// each test in a process of its own).
TEST(GrafikFullHdTest, ShrinksToTheDesktopLessFifty) {
  plat::os::testing::HostSandbox sandbox("fw_grafik_hd");
  if (!plat::gui::IsUiThread()) {
    const std::string config = sandbox.Put(
        "screen.json",
        R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
        R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})").string();
    sandbox.SetEnv("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  }
  plat::gui::EnsureApplication();
  if (plat::gui::DesktopSize() != Size{1920, 1080}) {
    GTEST_SKIP() << "Qt ran before this test could give it its screen";
  }
  sandbox.SetEnv("JUV_DRIVE_C", (sandbox.root() / "C").string());
  TestResponder responder;
  ResponderScope scope(responder);
  struct Case {
    Size picture, shown;
  };
  const Case cases[] = {{{3740, 1000}, {1870, 500}},
                        {{1000, 2060}, {500, 1030}},
                        {{1800, 1000}, {1800, 1000}},
                        {{20, 10}, {40, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width << " x " << c.picture.height);
    sandbox.Put("C/x.png", Png(c.picture.width, c.picture.height));
    plat::gui::Dialog* w = JUV_GRAFIK_WINDOW(R"(C:\x.png)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ClientSize(), c.shown);
    EXPECT_EQ(w->drawing_area()->children().front()->size(), c.shown);
  }
  CloseFreeWindows();
}

TEST_F(GrafikWindowTest, NamesOfOtherKindsShowNothing) {
  Put("a.BMP/notiz.txt", "kein Bild");
  Put("x.jpeg", Png(10, 10));
  EXPECT_EQ(JUV_GRAFIK_WINDOW(R"(C:\a.BMP\notiz.txt)"), nullptr);
  EXPECT_EQ(JUV_GRAFIK_WINDOW(R"(C:\x.jpeg)"), nullptr);
  EXPECT_EQ(JUV_GRAFIK_WINDOW(""), nullptr);
  EXPECT_TRUE(responder_.shown().empty());
  EXPECT_TRUE(OpenFreeWindows().empty());
}

TEST_F(GrafikWindowTest, MissingBrokenAndMetafilesGiveTheirMessage) {
  const std::string png = Png(300, 200);
  Put("kurz.png", png.substr(0, png.size() / 2));
  Put("bild.emf", "\x01\x00\x00\x00");
  Put("text.png", "kein Bild");
  struct Case {
    const char* file;
    const char* first_line;
  };
  const Case cases[] = {
      {R"(C:\fehlt.png)", "Datei existiert nicht:"},
      {R"(C:\kurz.png)", "Datei kann nicht angezeigt werden:"},
      {R"(C:\text.png)", "Datei kann nicht angezeigt werden:"},
      {R"(C:\bild.emf)", "Datei kann nicht angezeigt werden:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    responder_.AnswerKey(kKeyReturn);
    EXPECT_EQ(JUV_GRAFIK_WINDOW(c.file), nullptr);
    const TestResponder::Shown shown = responder_.shown().back();
    EXPECT_EQ(shown.lines, (std::vector<std::string>{c.first_line, c.file,
                                                     "Funktion JUV_Grafik_Window() bricht ab..."}));
    EXPECT_EQ(shown.picture, kPictureError);
  }
  EXPECT_TRUE(OpenFreeWindows().empty());
}

TEST_F(GrafikWindowTest, ClosingClearsTheParentsMember) {
  Put("x.png", Png(50, 50));
  GrafikSatHolder parent;
  parent.oGrafik_Sat = JUV_GRAFIK_WINDOW(R"(C:\x.png)", &parent);
  ASSERT_NE(parent.oGrafik_Sat, nullptr);
  plat::gui::Dialog* w = parent.oGrafik_Sat;
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, w);
  plat::gui::Dispatch(plat::gui::AppEvent(50));
  EXPECT_FALSE(w->created());
  EXPECT_EQ(parent.oGrafik_Sat, nullptr);

  // A parent that went first: the viewer only closes.
  auto gone = std::make_unique<GrafikSatHolder>();
  w = JUV_GRAFIK_WINDOW(R"(C:\x.png)", gone.get());
  gone.reset();
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, w);
  plat::gui::Dispatch(plat::gui::AppEvent(50));
  EXPECT_FALSE(w->created());
}

}  // namespace
}  // namespace juv
