#include "platform/base/redaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/base/runtime_error.h"
#include "platform/base/secret.h"

namespace plat {
namespace {

struct BlankCase {
  const char* what;
  bool name;  // BlankName, else BlankSecret
  const char* value;
  const char* text;
  const char* blanked;
};

// An FTP account "u:p" and "zivo:geheim-123", in the texts where they were
// seen and where they must never leave holes.
constexpr BlankCase kBlankCases[] = {
    // Short values never by substring.
    {"password inside a job name", false, "p", "QS_ImportBestand: Fehler",
     "QS_ImportBestand: Fehler"},
    {"user inside a word", true, "u", "SSL: no alternative certificate subject name matches",
     "SSL: no alternative certificate subject name matches"},
    {"short password between letters of a file name", false, "pw", "apwb.txt kopiert",
     "apwb.txt kopiert"},
    {"short password before a digit", false, "pw", "pw1 und 2pw", "pw1 und 2pw"},
    // Any character that is not a letter or digit bounds a short password.
    {"the log's own separator", false, "pw", "Konto|pw|Server", "Konto|***|Server"},
    {"back-quotes", false, "pw", "`pw`", "`***`"},
    {"client option", false, "pw", "mysql -uroot -ppw db", "mysql -uroot -p*** db"},
    {"connect string", false, "pw", "scott/pw@db", "scott/***@db"},
    {"stars", false, "pw", "*pw*", "*****"},
    {"before a hyphen", false, "pw", "pw-Fehler", "***-Fehler"},
    {"guillemets", false, "pw", "\xABpw\xBB", "\xAB***\xBB"},
    {"after a slash", false, "pw", "/pw", "/***"},
    {"short password as a file name", false, "p", "p.txt kopiert", "***.txt kopiert"},
    {"before an umlaut", false, "pw", "pw\xE4hlen", "pw\xE4hlen"},
    // Values as whole words.
    {"whole word", true, "u", "Anmeldung als u abgelehnt", "Anmeldung als *** abgelehnt"},
    {"quoted", true, "u", "Benutzer 'u' abgelehnt", "Benutzer '***' abgelehnt"},
    {"at a sentence's end", false, "p", "Passwort ist p.", "Passwort ist ***."},
    {"after a colon and a blank", false, "p", "Passwort: p", "Passwort: ***"},
    {"the whole account", false, "u:p", "Konto u:p abgelehnt", "Konto *** abgelehnt"},
    {"every place", true, "u", "u und u", "*** und ***"},
    // key=value.
    {"key=value", false, "p", "user=u;pwd=p", "user=u;pwd=***"},
    {"key=value name", true, "u", "user=u;pwd=p", "user=***;pwd=p"},
    {"key=value in a query", false, "p", "?a=p&b=1", "?a=***&b=1"},
    // A URL's user info.
    {"URL password", false, "p", "ftps://u:p@127.0.0.1:990/x", "ftps://u:***@127.0.0.1:990/x"},
    {"URL user", true, "u", "ftps://u:p@127.0.0.1:990/x", "ftps://***:p@127.0.0.1:990/x"},
    {"URL user alone", true, "zivo", "ftps://zivo@host/x", "ftps://***@host/x"},
    {"URL whole account", false, "u:p", "ftps://u:p@host/", "ftps://***@host/"},
    // A user name in paths stays.
    {"user in a host path", true, "zivo", "/home/zivo/.config/tonvera/secrets.ini",
     "/home/zivo/.config/tonvera/secrets.ini"},
    {"user in a system path", true, "zivo", "F:\\TEMP\\zivo\\bestand.txt",
     "F:\\TEMP\\zivo\\bestand.txt"},
    {"long user in a path", true, "juvtest", "/tmp/juvtest/C", "/tmp/juvtest/C"},
    {"user as a path's start", true, "zivo", "zivo/bestand.txt", "zivo/bestand.txt"},
    // Long secrets wherever they occur.
    {"long password inside a word", false, "geheim-123", "xgeheim-123y", "x***y"},
    // A short one that begins or ends with no letter or digit is no piece of a word.
    {"short password beginning with a mark", false, "#12", "x#12y", "x***y"},
    {"short password beginning with a hyphen", false, "-pw", "a-pwb", "a***b"},
    {"short password ending with a mark", false, "ab!", "zab!q", "z***q"},
    {"long password twice", false, "geheim", "geheimgeheim", "******"},
    {"empty secret", false, "", "nichts", "nichts"},
};

TEST(RedactionTest, BlanksValuesNotPiecesOfWords) {
  for (const BlankCase& c : kBlankCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.name ? BlankName(c.text, c.value) : BlankSecret(c.text, c.value), c.blanked);
  }
}

// Any byte that is not a letter or digit, drawn at random on both sides of a
// short password placed at random in random text, bounds it: no such place
// keeps the password. Between letters or digits it stays.
TEST(RedactionTest, AnyOtherByteBoundsAShortPassword) {
  const unsigned seed = std::random_device{}();
  std::printf("redaction seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto byte = [&rng] { return static_cast<char>(rng() % 256); };
  auto word_char = [](char ch) {
    const std::string probe = std::string(1, ch) + "pw" + std::string(1, ch);
    return BlankSecret(probe, "pw") == probe;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string secret;
    for (size_t n = 1 + rng() % (kMinSubstringSecret - 1); secret.size() < n;) {
      secret += static_cast<char>('a' + rng() % 26);
    }
    char before = byte();
    char after = byte();
    while (word_char(before)) before = byte();
    while (word_char(after)) after = byte();
    std::string noise;
    for (size_t n = rng() % 12; noise.size() < n;) noise += byte();
    const std::string bounded = noise + before + secret + after + noise;
    ASSERT_EQ(BlankSecret(bounded, secret).find(before + secret + after), std::string::npos)
        << "secret " << secret << " between bytes " << int(static_cast<unsigned char>(before))
        << " and " << int(static_cast<unsigned char>(after));
    const std::string inside = "x" + secret + "7";
    ASSERT_EQ(BlankSecret(inside, secret), inside);
  }
  for (int c = 0; c < 256; ++c) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (alnum) {
      EXPECT_TRUE(word_char(static_cast<char>(c))) << c;
    }
  }
}

// A short password drawn from every printable byte of code page 1252 that
// begins or ends with no letter or digit is blanked whatever touches it;
// one that begins and ends with a letter or digit at least where it stands
// between other bytes. No star in the password: it would be found again in
// its own blank.
TEST(RedactionTest, ShortPasswordOfAnyPrintableBytesIsBlankedBesideAnyNeighbour) {
  const unsigned seed = std::random_device{}();
  std::printf("redaction seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto printable = [&rng] {
    for (;;) {
      const unsigned c = 0x20 + rng() % 0xE0;
      const bool undefined =
          c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D || c == '*';
      if (!undefined) return static_cast<char>(c);
    }
  };
  auto word_char = [](char ch) {
    const std::string probe = std::string(1, ch) + "pw" + std::string(1, ch);
    return BlankSecret(probe, "pw") == probe;
  };
  int edged = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string secret;
    for (size_t n = 1 + rng() % (kMinSubstringSecret - 1); secret.size() < n;)
      secret += printable();
    const char before = static_cast<char>(rng() % 256);
    const char after = static_cast<char>(rng() % 256);
    std::string noise;
    for (size_t n = rng() % 12; noise.size() < n;) noise += static_cast<char>(rng() % 256);
    const std::string text = noise + before + secret + after + noise;
    const std::string shown = "secret bytes " + [&] {
      std::string codes;
      for (char ch : std::string(1, before) + secret + after) {
        codes += std::to_string(static_cast<unsigned char>(ch)) + " ";
      }
      return codes;
    }();
    if (!word_char(secret.front()) || !word_char(secret.back())) {
      ++edged;
      ASSERT_EQ(BlankSecret(text, secret).find(secret), std::string::npos) << shown;
    } else if (!word_char(before) && !word_char(after)) {
      ASSERT_EQ(BlankSecret(text, secret).find(before + secret + after), std::string::npos)
          << shown;
    }
  }
  EXPECT_GT(edged, 1000);
}

// The registered secrets of the program follow the same rule.
TEST(RedactionTest, RegisteredShortSecretsLeaveWordsWhole) {
  ClearSecretsToRedactForTest();
  AddSecretToRedact(Secret("u:p"));
  AddSecretToRedact(Secret("p"));
  EXPECT_EQ(RedactSecrets("QS_ImportBestand: Anmeldung u:p mit Passwort p abgelehnt"),
            "QS_ImportBestand: Anmeldung *** mit Passwort *** abgelehnt");
  EXPECT_EQ(RedactSecrets("ftps://u:p@host/"), "ftps://***@host/");
  ClearSecretsToRedactForTest();
}

}  // namespace
}  // namespace plat
