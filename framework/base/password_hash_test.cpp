#include "framework/base/password_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace juv {
namespace {

std::string RandomHex(std::mt19937& rng, size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < 2 * bytes; ++i) hex += kDigits[rng() % 16];
  return hex;
}

std::string Line(int iterations, const std::string& salt, const std::string& hash) {
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + salt + "$" + hash;
}

// A line damaged in its salt or hash length, or with a count outside what
// this program writes, is no password: no answer gets in, and the problem
// named for the log holds no byte of the line's salt or hash.
TEST(PasswordHashTest, DamagedLinesAreNoPassword) {
  const unsigned seed = std::random_device{}();
  std::printf("password hash seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::string salt = RandomHex(rng, kPasswordSaltBytes);
  const std::string hash = RandomHex(rng, kPasswordHashBytes);
  // The two ends of the range are read.
  EXPECT_TRUE(IsPasswordHash(Line(kMinHashIterations, salt, hash)));
  EXPECT_TRUE(IsPasswordHash(Line(kMaxHashIterations, salt, hash)));
  EXPECT_EQ(PasswordHashProblem(Line(kMaxHashIterations, salt, hash)), "");
  std::vector<std::string> damaged = {"pbkdf2-sha256$1$00$5a",  // one-byte salt and hash
                                      Line(kMinHashIterations - 1, salt, hash),
                                      Line(kMaxHashIterations + 1, salt, hash),
                                      Line(10'000'000, salt, hash)};
  for (int i = 0; i < 200; ++i) {
    auto other_length = [&](size_t length) {
      size_t n = rng() % 40;
      if (n == length) ++n;
      return RandomHex(rng, n);
    };
    switch (rng() % 4) {
      case 0:
        damaged.push_back(Line(kMinHashIterations, other_length(kPasswordSaltBytes), hash));
        break;
      case 1:
        damaged.push_back(Line(kMinHashIterations, salt, other_length(kPasswordHashBytes)));
        break;
      case 2:
        damaged.push_back(Line(static_cast<int>(rng() % kMinHashIterations), salt, hash));
        break;
      default:
        damaged.push_back(
            Line(kMaxHashIterations + 1 + static_cast<int>(rng() % 100'000'000), salt, hash));
    }
  }
  for (const std::string& line : damaged) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(IsPasswordHash(line));
    const std::string problem = PasswordHashProblem(line);
    EXPECT_NE(problem, "");
    size_t cut = line.find('$', line.find('$') + 1);  // after the count
    while (cut != std::string::npos) {
      const size_t next = line.find('$', cut + 1);
      const std::string part =
          line.substr(cut + 1, next == std::string::npos ? next : next - cut - 1);
      if (part.size() >= 8) {
        EXPECT_EQ(problem.find(part), std::string::npos) << problem;
      }
      cut = next;
    }
    for (int answer = 0; answer < 20; ++answer) {
      ASSERT_FALSE(VerifyPasswordHash(line, std::to_string(rng())));
    }
  }
}

// What this program writes it reads back, and it writes no count outside
// the range it reads.
TEST(PasswordHashTest, WrittenLinesAreReadBack) {
  const std::string line = MakePasswordHash("Geheim12", kMinHashIterations);
  EXPECT_TRUE(IsPasswordHash(line));
  EXPECT_TRUE(VerifyPasswordHash(line, "Geheim12"));
  EXPECT_EQ(MakePasswordHash("Geheim12", kMinHashIterations - 1), "");
  EXPECT_EQ(MakePasswordHash("Geheim12", kMaxHashIterations + 1), "");
}

}  // namespace
}  // namespace juv
