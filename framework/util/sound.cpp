#include "framework/util/sound.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace juv {
namespace {

void RingBell(const Tone& tone) {
  std::fputc('\a', stderr);
  std::fflush(stderr);
  const int eighteenths = tone.duration > 0 ? tone.duration : kDefaultToneDuration;
  std::this_thread::sleep_for(std::chrono::milliseconds(eighteenths * 1000 / 18));
}

std::mutex player_mutex;
TonePlayer current_player;  // guarded by player_mutex; empty: RingBell

}  // namespace

std::vector<Tone> SoundSequence(int number) {
  if (number == 1) return {{400, 0}, {600, 0}};
  if (number == 99) {
    static constexpr double kPitch[] = {246.9, 261.7, 277.2, 311.1};
    static constexpr int kTune[][2] = {{2, 12}, {2, 9}, {2, 3}, {2, 12}, {4, 12}, {3, 3},
                                       {3, 9},  {2, 3}, {2, 9}, {1, 3},  {2, 9}};
    std::vector<Tone> tones;
    for (const auto& [pitch, length] : kTune) tones.push_back({kPitch[pitch - 1], length});
    return tones;
  }
  std::vector<Tone> tones;
  for (int r = 1; r <= 3; ++r) {
    for (int step : {100, 200, 300, 400, 300, 200, 100}) tones.push_back({double(r * step), 0});
  }
  return tones;
}

TonePlayer SetTonePlayer(TonePlayer player) {
  std::lock_guard lock(player_mutex);
  TonePlayer previous = std::move(current_player);
  current_player = std::move(player);
  return previous;
}

void JUV_SOUND(int number) {
  for (const Tone& tone : SoundSequence(number)) PlayTone(tone);
}

void PlayTone(const Tone& tone) {
  TonePlayer player;
  {
    std::lock_guard lock(player_mutex);
    player = current_player;
  }
  if (player) {
    player(tone);
  } else {
    RingBell(tone);
  }
}

}  // namespace juv
