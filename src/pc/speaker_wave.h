// The PC speaker as a stream of audio samples: a square wave whose changes (tone on at a
// frequency, tone off) are stamped with the machine's millisecond clock and take effect at
// the sample where that moment falls, so that a 10 ms beep lasts 10 ms of sound however big
// the audio device's buffers are.
//
// Not thread-safe: a back end that fills the samples on an audio thread calls Change and
// Fill under its audio lock.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace pc {

// The loudness every back end plays the speaker at (of 32767).
inline constexpr std::int16_t kSpeakerAmplitude = 6000;

class SpeakerWave {
 public:
  // sample_rate in Hz; amplitude of the wave's two levels (silence is 0).
  SpeakerWave(int sample_rate, std::int16_t amplitude);

  // From at_ms on the speaker plays hz (0 = off). Changes must come in time order.
  void Change(std::uint64_t at_ms, unsigned hz);

  // The next out.size() samples, filled when the clock reads now_ms. The first change after
  // a quiet spell is heard one buffer (out.size() samples) after its moment as now_ms sees it,
  // which leaves room for the changes that follow it within that buffer's time, and never
  // before the buffer being made (a change handed over late starts it); every later change
  // keeps its distance from that first one to the sample. A device that makes buffers ahead
  // of the clock (two at a time) moves that sample on, in silence only, so that no tone
  // starts in a buffer already made (up to a buffer's worth after the first change).
  void Fill(std::span<std::int16_t> out, std::uint64_t now_ms);

  unsigned PlayingHz() const { return hz_; }

 private:
  struct Pending {
    std::uint64_t at_ms;
    unsigned hz;
  };
  std::int64_t SampleOf(std::uint64_t ms) const;
  // Moves the anchor later by samples (within a bound), in silence only.
  void Shift(std::int64_t samples);

  int sample_rate_;
  std::int16_t amplitude_;
  std::deque<Pending> pending_;
  unsigned hz_ = 0;
  std::uint64_t phase_ = 0;  // position in the wave's period, in units of 1 / sample_rate cycles
  std::int64_t samples_made_ = 0;
  // The sample at which anchor_ms_ is heard; valid while anchored_.
  bool anchored_ = false;
  std::int64_t anchor_sample_ = 0;
  std::uint64_t anchor_ms_ = 0;
  std::int64_t last_change_sample_ = 0;
  std::int64_t shifted_ = 0;      // how far the anchor has moved since it was set
  std::int64_t most_buffer_ = 0;  // the largest buffer filled
};

}  // namespace pc
