#include "util/app/info_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juv {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n");; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

TEST(InfoWindowTest, EditionFollowsTheConfiguration) {
  struct Case {
    const char* name;
    std::optional<plat::Value> buchverlag;
    std::optional<std::string> kunde;
    InfoEdition edition;
  };
  const Case cases[] = {
      {"default", std::nullopt, std::nullopt, {"TONVERA", "Software für Musikverlage", true}},
      {"book publishers, even when false",
       plat::Value(false),
       std::nullopt,
       {"TONVERA uxa", "Software für Buch- und Musikverlage", false}},
      {"book publishers win over the customer key",
       plat::Value(true),
       std::string("TONVERA_KELDA"),
       {"TONVERA uxa", "Software für Buch- und Musikverlage", false}},
      {"trades",
       std::nullopt,
       std::string("TONVERA_KELDA"),
       {"TONVERA Kelda", "Software für das Handwerk", true}},
      {"caravan trade",
       std::nullopt,
       std::string("TOBRAK_AUTOMOBILE"),
       {"TONVERA", "Wohnwagen-Handel", true}},
      {"other customer",
       std::nullopt,
       std::string("XYZ"),
       {"TONVERA", "Software für Musikverlage", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowConfig config;
    config.lIstBuchverlag = c.buchverlag;
    config.cJUV_Kunde = c.kunde;
    EXPECT_EQ(ChooseInfoEdition(config), c.edition);
  }
}

TEST(InfoWindowTest, DatabaseBlockReportsRootCharsetAndServers) {
  MainWindowConfig config;
  PublicVariables publics;
  publics.Tonvera = "/srv/tonvera";  // a data root from the environment
  config.cADS_Local_Server = "   ";
  std::vector<std::string> lines =
      Lines(InfoText(config, publics, MainConnectionState(config), 2026));
  const std::vector<std::string> tail(lines.end() - 15, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "*** Datenbank-Info ***", "", "Datenbankverzeichnis: /srv/tonvera",
                      "Zeichensatz: OEM", "", "ADS-Remote-Server aktiviert: Nein",
                      "ADS-Remote-Server verbunden: Nein",
                      "ADS-Remote-Server-1: ", "ADS-Remote-Server-2: Kein zweiter Server!", "",
                      "ADS-Local-Server aktiviert: Nein", "ADS-Local-Server verbunden: Nein",
                      "ADS-Local-Server (Laufwerk):    ", "",
                      "ADS-Data Dictionary: [Kein Dictionary angelegt]"}));
  EXPECT_NE(lines[2].find("2000-2026"), std::string::npos);

  config.lCharset_ANSI = true;
  config.lADS_Datenbank = true;
  config.cADS_ServerName = "SRV";
  config.cADS_DataDict_Server = R"(\\SRV\DATA\TONVERA.ADD)";
  lines = Lines(InfoText(config, publics, MainConnectionState(config), 2026));
  EXPECT_EQ(lines[lines.size() - 12], "Zeichensatz: Ansi");
  EXPECT_EQ(lines[lines.size() - 10], "ADS-Remote-Server aktiviert: Ja");
  EXPECT_EQ(lines[lines.size() - 9], "ADS-Remote-Server verbunden: Ja");
  EXPECT_EQ(lines.back(), R"(ADS-Data Dictionary: \\SRV\DATA\TONVERA.ADD)");
}

}  // namespace
}  // namespace juv
