#pragma once
// The signal tone sequences: 1 a short two-tone signal, 99 a short tune, any
// other number a rising and falling run of 21 tones. The sequences are data;
// the tone itself is played by a replaceable player (the window layer may
// install one; the default rings the terminal bell and waits the tone's
// length), so tests record what would be played.
// Thread safety: any thread; the player is set at start-up or in a test.

#include <functional>
#include <vector>

namespace juv {

struct Tone {
  double frequency = 0;  // Hz
  int duration = 0;      // eighteenths of a second; 0: the player's default
  bool operator==(const Tone&) const = default;
};

inline constexpr int kDefaultToneDuration = 3;  // used for duration 0

std::vector<Tone> SoundSequence(int number);

// Plays one tone to its end.
using TonePlayer = std::function<void(const Tone&)>;
// Installs `player` (an empty function restores the default) and returns the
// one it replaces.
TonePlayer SetTonePlayer(TonePlayer player);

// Plays the sequence, each tone to its end before the next; returns after the last.
void JUV_SOUND(int number = 0);

// Plays one tone (the runtime's plain tone) through the same player.
void PlayTone(const Tone& tone);

}  // namespace juv
