#include "platform/gui/pictures.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <cstdlib>

namespace plat::gui {
namespace {

constexpr char kTheme[] = "/usr/share/icons/breeze/";

struct PictureRow {
  int resource;
  const char* file;  // below the theme, or "own:" and a file of ours
  int edge;          // the small form's longer side
  int large_edge;    // the large form's
};

constexpr std::array<PictureRow, 36> kPictures = {{
    {kPictureWindowIcon, "own:window-icon.svg", 32, 48},
    {kPictureUpdateDone, "emotes/22/face-smile.svg", 32, 48},
    {kPictureUpdateNew, "emblems/16/package-new.svg", 32, 48},
    {kPictureArrowLeft, "actions/16/go-previous.svg", 16, 24},
    {kPictureArrowRight, "actions/16/go-next.svg", 16, 24},
    {kPicturePageBack, "actions/16/go-previous-view-page.svg", 16, 24},
    {kPictureFirst, "actions/16/go-first.svg", 16, 24},
    {kPicturePageForward, "actions/16/go-next-view-page.svg", 16, 24},
    {kPictureLast, "actions/16/go-last.svg", 16, 24},
    {kPictureSpreadsheet,
     "mimetypes/16/application-vnd.openxmlformats-officedocument.spreadsheetml.sheet.svg", 16, 24},
    {kPictureSearch, "actions/16/edit-find.svg", 16, 24},
    {kPictureDetails, "actions/16/view-list-details.svg", 16, 24},
    {kPictureInformation, "status/64/dialog-information.svg", 32, 48},
    {kPictureWarning, "status/64/dialog-warning.svg", 32, 48},
    {kPictureQuestion, "status/64/dialog-question.svg", 32, 48},
    {kPictureError, "status/64/dialog-error.svg", 32, 48},
    {kPictureBusyIdle, "own:busy-idle.svg", 25, 33},
    {kPictureBusyWorking, "own:busy-working.svg", 25, 33},
    {kPictureArrowUp, "actions/16/go-up.svg", 16, 24},
    {kPictureArrowDown, "actions/16/go-down.svg", 16, 24},
    {kPictureCopy, "actions/16/edit-copy.svg", 16, 24},
    {kPictureRedCross, "actions/16/window-close.svg", 16, 24},
    {kPicturePageArrowLeft, "actions/16/document-import.svg", 16, 24},
    {kPictureRemoveLineBreaks, "actions/16/text-unflow.svg", 16, 24},
    {kPictureOpenFolder, "places/16/folder-open.svg", 16, 24},
    {kPictureUndo, "actions/16/edit-undo.svg", 16, 24},
    {kPictureSave, "actions/16/document-save.svg", 16, 24},
    {kPicturePrinter, "actions/16/document-print.svg", 16, 24},
    {kPictureNewPage, "actions/16/document-new.svg", 16, 24},
    {kPicturePageArrowOut, "actions/16/document-export.svg", 16, 24},
    {kPictureDesigner, "actions/16/document-edit.svg", 16, 24},
    {kPictureMail, "actions/16/mail-message-new.svg", 16, 24},
    {kPictureDial, "actions/16/call-start.svg", 16, 24},
    {kPicturePlus, "actions/16/list-add.svg", 16, 24},
    {kPictureMinus, "actions/16/list-remove.svg", 16, 24},
    {kPictureDefinitions, "own:definitions-down.svg", 16, 24},
}};

// The 128 quick-start motifs, drawn at the buttons' 100 x 100 pixels.
constexpr PictureRow kMotifs[] = {
    {1001, "devices/64/audio-card.svg", 100, 100},
    {1002, "apps/48/accessories-calculator.svg", 100, 100},
    {1003, "places/64/certificate-server.svg", 100, 100},
    {1004, "devices/64/audio-headphones.svg", 100, 100},
    {1005, "apps/48/accessories-character-map.svg", 100, 100},
    {1006, "places/64/desktop.svg", 100, 100},
    {1007, "devices/64/audio-headset.svg", 100, 100},
    {1008, "actions/32/application-exit.svg", 100, 100},
    {1009, "apps/48/accessories-text-editor.svg", 100, 100},
    {1010, "places/64/favorites.svg", 100, 100},
    {1011, "devices/64/auth-sim.svg", 100, 100},
    {1012, "apps/48/ark.svg", 100, 100},
    {1013, "places/64/folder.svg", 100, 100},
    {1014, "devices/64/battery.svg", 100, 100},
    {1015, "apps/48/blinken.svg", 100, 100},
    {1016, "places/64/folder_html.svg", 100, 100},
    {1017, "devices/64/camera-photo.svg", 100, 100},
    {1018, "apps/48/bovo.svg", 100, 100},
    {1019, "places/64/library-music.svg", 100, 100},
    {1020, "devices/64/camera-video.svg", 100, 100},
    {1021, "apps/48/elisa.svg", 100, 100},
    {1022, "places/64/network-server.svg", 100, 100},
    {1023, "devices/64/camera-web.svg", 100, 100},
    {1024, "apps/48/filelight.svg", 100, 100},
    {1025, "devices/64/computer-laptop.svg", 100, 100},
    {1026, "apps/48/gwenview.svg", 100, 100},
    {1027, "places/64/start-here-kde-plasma.svg", 100, 100},
    {1028, "devices/64/computer.svg", 100, 100},
    {1029, "apps/48/help-browser.svg", 100, 100},
    {1030, "devices/64/cpu.svg", 100, 100},
    {1031, "apps/48/internet-mail.svg", 100, 100},
    {1032, "devices/64/cups.svg", 100, 100},
    {1033, "apps/48/internet-telephony.svg", 100, 100},
    {1034, "apps/48/internet-web-browser.svg", 100, 100},
    {1035, "places/64/user-home.svg", 100, 100},
    {1036, "devices/64/drive-harddisk-encrypted.svg", 100, 100},
    {1037, "apps/48/juk.svg", 100, 100},
    {1038, "places/64/user-trash-full.svg", 100, 100},
    {1039, "devices/64/drive-harddisk-root.svg", 100, 100},
    {1040, "apps/48/kaddressbook.svg", 100, 100},
    {1041, "places/64/user-trash.svg", 100, 100},
    {1042, "devices/64/drive-harddisk.svg", 100, 100},
    {1043, "apps/48/kalarm.svg", 100, 100},
    {1044, "preferences/32/preferences-desktop-accessibility.svg", 100, 100},
    {1045, "devices/64/drive-multidisk.svg", 100, 100},
    {1046, "apps/48/kalgebra.svg", 100, 100},
    {1047, "preferences/32/preferences-desktop-activities.svg", 100, 100},
    {1048, "devices/64/drive-multipartition.svg", 100, 100},
    {1049, "apps/48/kalzium.svg", 100, 100},
    {1050, "preferences/32/preferences-desktop-baloo.svg", 100, 100},
    {1051, "devices/64/drive-optical.svg", 100, 100},
    {1052, "apps/48/kapman.svg", 100, 100},
    {1053, "preferences/32/preferences-desktop-color.svg", 100, 100},
    {1054, "devices/64/input-gaming.svg", 100, 100},
    {1055, "devices/64/drive-partition.svg", 100, 100},
    {1056, "apps/48/kate.svg", 100, 100},
    {1057, "preferences/32/preferences-desktop-cryptography.svg", 100, 100},
    {1058, "devices/64/drive-removable-media-usb-pendrive.svg", 100, 100},
    {1059, "apps/48/katomic.svg", 100, 100},
    {1060, "preferences/32/preferences-desktop-cursors.svg", 100, 100},
    {1061, "apps/48/kblocks.svg", 100, 100},
    {1062, "preferences/32/preferences-desktop-default-applications.svg", 100, 100},
    {1063, "apps/48/kbreakout.svg", 100, 100},
    {1064, "preferences/32/preferences-desktop-display-color.svg", 100, 100},
    {1065, "apps/48/kbruch.svg", 100, 100},
    {1066, "preferences/32/preferences-desktop-display.svg", 100, 100},
    {1067, "preferences/32/preferences-desktop-effects.svg", 100, 100},
    {1068, "devices/64/input-keyboard.svg", 100, 100},
    {1069, "apps/48/kcolorchooser.svg", 100, 100},
    {1070, "preferences/32/preferences-desktop-emoticons.svg", 100, 100},
    {1071, "devices/64/input-mouse.svg", 100, 100},
    {1072, "apps/48/kdiamond.svg", 100, 100},
    {1073, "preferences/32/preferences-desktop-feedback.svg", 100, 100},
    {1074, "devices/64/input-tablet.svg", 100, 100},
    {1075, "apps/48/kexi.svg", 100, 100},
    {1076, "preferences/32/preferences-desktop-filetype-association.svg", 100, 100},
    {1077, "devices/64/input-touchpad.svg", 100, 100},
    {1078, "apps/48/kfind.svg", 100, 100},
    {1079, "preferences/32/preferences-desktop-filter.svg", 100, 100},
    {1080, "devices/64/input-touchscreen.svg", 100, 100},
    {1081, "devices/64/video-display.svg", 100, 100},
    {1082, "apps/48/kfontview.svg", 100, 100},
    {1083, "preferences/32/preferences-desktop-font.svg", 100, 100},
    {1084, "devices/64/input-tvremote.svg", 100, 100},
    {1085, "apps/48/kfourinline.svg", 100, 100},
    {1086, "preferences/32/preferences-desktop-gaming.svg", 100, 100},
    {1087, "mimetypes/64/libreoffice-spreadsheet-template.svg", 100, 100},
    {1088, "mimetypes/64/x-office-spreadsheet.svg", 100, 100},
    {1089, "devices/64/media-flash-memory-stick.svg", 100, 100},
    {1090, "apps/48/kgeography.svg", 100, 100},
    {1091, "preferences/32/preferences-desktop-gestures-screenedges.svg", 100, 100},
    {1092, "devices/64/media-flash-sd-mmc.svg", 100, 100},
    {1093, "apps/48/kget.svg", 100, 100},
    {1094, "preferences/32/preferences-desktop-gestures-touch.svg", 100, 100},
    {1095, "apps/48/kig.svg", 100, 100},
    {1096, "preferences/32/preferences-desktop-icons.svg", 100, 100},
    {1097, "devices/64/media-flash.svg", 100, 100},
    {1098, "apps/48/kiriki.svg", 100, 100},
    {1099, "preferences/32/preferences-desktop-keyboard.svg", 100, 100},
    {1100, "devices/64/media-optical-audio.svg", 100, 100},
    {1101, "apps/48/kleopatra.svg", 100, 100},
    {1102, "preferences/32/preferences-desktop-launch-feedback.svg", 100, 100},
    {1103, "devices/64/media-optical-blu-ray.svg", 100, 100},
    {1104, "apps/48/klines.svg", 100, 100},
    {1105, "preferences/32/preferences-desktop-locale.svg", 100, 100},
    {1106, "devices/64/media-optical-data.svg", 100, 100},
    {1107, "apps/48/klipper.svg", 100, 100},
    {1108, "preferences/32/preferences-desktop-menu-edit.svg", 100, 100},
    {1109, "devices/64/media-optical-dvd.svg", 100, 100},
    {1110, "apps/48/kmag.svg", 100, 100},
    {1111, "devices/64/media-optical-recordable.svg", 100, 100},
    {1112, "apps/48/kmahjongg.svg", 100, 100},
    {1113, "preferences/32/preferences-desktop-multimedia.svg", 100, 100},
    {1114, "devices/64/media-optical-video.svg", 100, 100},
    {1115, "preferences/32/preferences-desktop-navigation.svg", 100, 100},
    {1116, "apps/48/kmix.svg", 100, 100},
    {1117, "preferences/32/preferences-desktop-notification-bell.svg", 100, 100},
    {1118, "devices/64/media-write-cd.svg", 100, 100},
    {1119, "apps/48/kmplot.svg", 100, 100},
    {1120, "devices/64/media-write-dvd.svg", 100, 100},
    {1121, "apps/48/kmymoney.svg", 100, 100},
    {1122, "preferences/32/preferences-desktop-peripherals.svg", 100, 100},
    {1123, "apps/48/knights.svg", 100, 100},
    {1124, "preferences/32/preferences-desktop-plasma-theme.svg", 100, 100},
    {1125, "devices/64/multimedia-player.svg", 100, 100},
    {1126, "apps/48/knotes.svg", 100, 100},
    {1127, "preferences/32/preferences-desktop-plasma.svg", 100, 100},
    {1128, "devices/64/network-card.svg", 100, 100},
};

std::string OwnPictureDir() {
  if (const char* dir = std::getenv("JUV_PICTURE_DIR"); dir != nullptr && *dir != 0) {
    return std::string(dir) + "/";
  }
  return std::string(JUV_PICTURE_DIR) + "/";
}

const PictureRow* Find(int resource, bool& large) {
  // Only the 2000s have large forms: the quick-start motifs below are small.
  large = resource >= kPictureLargeOffset + 2000;
  const int small = large ? resource - kPictureLargeOffset : resource;
  for (const PictureRow& row : kPictures) {
    if (row.resource == small) return &row;
  }
  for (const PictureRow& row : kMotifs) {
    if (row.resource == small) return &row;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> PictureFile(int resource) {
  bool large = false;
  const PictureRow* row = Find(resource, large);
  if (row == nullptr) return std::nullopt;
  const std::string file = row->file;
  if (file.rfind("own:", 0) == 0) return OwnPictureDir() + file.substr(4);
  return kTheme + file;
}

namespace internal {

std::optional<QPixmap> PictureOf(int resource, int edge) {
  bool large = false;
  const PictureRow* row = Find(resource, large);
  const std::optional<std::string> file = PictureFile(resource);
  if (row == nullptr || !file) return std::nullopt;
  QSvgRenderer renderer(QString::fromStdString(*file));  // host path: UTF-8
  if (!renderer.isValid()) return std::nullopt;
  QSizeF own = renderer.defaultSize();
  if (own.isEmpty()) own = QSizeF(row->edge, row->edge);
  const int longest = edge > 0 ? edge : (large ? row->large_edge : row->edge);
  const QSize out = own.scaled(longest, longest, Qt::KeepAspectRatio).toSize();
  QPixmap pixmap(out);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace internal
}  // namespace plat::gui
