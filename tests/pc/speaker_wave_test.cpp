#include "pc/speaker_wave.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr std::int16_t kLevel = 1000;

struct Stamp {
  std::uint64_t ms;
  unsigned hz;
};

struct Played {
  std::vector<std::int16_t> samples;
  std::vector<std::size_t> seen_at;  // for each change, the first sample of the buffer made after it
};

// Plays the changes as an audio device would hear them: buffers of buffer_size samples,
// each made at the time the device's clock reads (running clock_ratio times as fast as the
// machine's), every change made by then handed over first.
Played Play(int buffer_size, std::uint64_t start_ms, std::uint64_t end_ms, const std::vector<Stamp>& changes,
            double clock_ratio = 1.0) {
  pc::SpeakerWave wave(kRate, kLevel);
  Played played;
  std::vector<std::int16_t> buffer(buffer_size);
  std::size_t next = 0;
  for (int i = 0;; ++i) {
    const auto now = static_cast<std::uint64_t>(start_ms + i * clock_ratio * buffer_size * 1000.0 / kRate);
    if (now > end_ms) break;
    for (; next < changes.size() && changes[next].ms <= now; ++next) {
      wave.Change(changes[next].ms, changes[next].hz);
      played.seen_at.push_back(played.samples.size());
    }
    wave.Fill(buffer, now);
    played.samples.insert(played.samples.end(), buffer.begin(), buffer.end());
  }
  return played;
}

long Sounding(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
  long count = 0;
  for (std::size_t i = from; i < samples.size(); ++i) count += samples[i] != 0;
  return count;
}

std::size_t FirstSounding(const std::vector<std::int16_t>& samples, std::size_t from) {
  while (from < samples.size() && samples[from] == 0) ++from;
  return from;
}

TEST(SpeakerWave, ABeepLastsItsTimeWhateverTheBufferSize) {
  for (const int buffer_size : {64, 512, 4096}) {
    SCOPED_TRACE(testing::Message() << "buffers of " << buffer_size);
    const Played played = Play(buffer_size, 990, 1400, {{1000, 880}, {1010, 0}});
    EXPECT_EQ(Sounding(played.samples), 441);  // 10 ms at 44.1 kHz
    // Heard no later than one buffer after the device learnt of it.
    EXPECT_LE(FirstSounding(played.samples, 0) - played.seen_at[0], static_cast<std::size_t>(2 * buffer_size));
  }
}

TEST(SpeakerWave, SquareWaveAtTheAskedPitchAndSilenceOtherwise) {
  const Played played = Play(512, 0, 2500, {{500, 1000}, {1500, 0}});
  int rising = 0;
  for (std::size_t i = 1; i < played.samples.size(); ++i) {
    const std::int16_t s = played.samples[i];
    ASSERT_TRUE(s == 0 || s == kLevel || s == -kLevel) << s;
    rising += s == kLevel && played.samples[i - 1] != kLevel;
  }
  EXPECT_NEAR(rising, 1000, 1);
  EXPECT_EQ(Sounding(played.samples), kRate);
  EXPECT_EQ(Play(512, 0, 1000, {}).samples, std::vector<std::int16_t>(Play(512, 0, 1000, {}).samples.size(), 0));
}

TEST(SpeakerWave, AClockDriftingFromTheAudioClockDoesNotDelayLaterBeeps) {
  // The device's clock runs 5 % fast against the machine's; after 3 s of silence the next
  // beep must still be heard within a buffer or two of its moment, and last its 10 ms.
  constexpr int kBuffer = 512;
  const Played played = Play(kBuffer, 0, 5000, {{1000, 880}, {1010, 0}, {4000, 440}, {4010, 0}}, 1.05);
  ASSERT_EQ(played.seen_at.size(), 4u);
  const std::size_t second = FirstSounding(played.samples, played.seen_at[2]);
  EXPECT_LE(second - played.seen_at[2], static_cast<std::size_t>(2 * kBuffer));
  EXPECT_EQ(Sounding(played.samples, played.seen_at[2]), 441);
}

// The device comes up (or its thread gets its turn) only after a whole beep has come and
// gone: both changes are handed over at once, long past. The beep still lasts its time and is
// heard at once.
TEST(SpeakerWave, ChangesHandedOverLateKeepTheirDistances) {
  for (const unsigned late_ms : {5u, 13u, 40u, 400u}) {
    SCOPED_TRACE(testing::Message() << late_ms << " ms late");
    for (const std::uint64_t beep_ms : {10u, 13u}) {
      pc::SpeakerWave wave(kRate, kLevel);
      wave.Change(1000, 880);
      wave.Change(1000 + beep_ms, 0);
      std::vector<std::int16_t> samples;
      std::vector<std::int16_t> buffer(512);
      for (int i = 0; i < 8; ++i) {
        wave.Fill(buffer, 1000 + beep_ms + late_ms + static_cast<std::uint64_t>(i * 512 * 1000 / kRate));
        samples.insert(samples.end(), buffer.begin(), buffer.end());
      }
      EXPECT_EQ(Sounding(samples), static_cast<long>(beep_ms * kRate / 1000)) << beep_ms << " ms beep";
      EXPECT_LE(FirstSounding(samples, 0), 512u);
    }
  }
}

// A sound server that asks for two buffers at a time (PulseAudio does so in uneven steps):
// the second is made at once after the first, ahead of the clock. A click a while after the
// last one (the wave still anchored by it) must sound its millisecond whatever moment its
// two changes fall at against the device's steps, and not much later than its moment.
TEST(SpeakerWave, AClickLastsItsMillisecondWhenTheDeviceAsksInUnevenSteps) {
  constexpr int kBuffer = 512;
  for (std::uint64_t at = 600; at < 650; ++at) {
    SCOPED_TRACE(testing::Message() << "click at " << at << " ms");
    const std::vector<Stamp> changes = {{100, 2000}, {101, 0}, {at, 2000}, {at + 1, 0}};
    pc::SpeakerWave wave(kRate, kLevel);
    std::vector<std::int16_t> samples, buffer(kBuffer);
    std::size_t next = 0, click_seen = 0;
    for (int i = 0; i < 80; ++i) {
      // Buffers 2k and 2k+1 are both made when the clock reads the moment of 2k.
      const auto now = static_cast<std::uint64_t>(90 + (i / 2) * 2 * kBuffer * 1000.0 / kRate);
      for (; next < changes.size() && changes[next].ms <= now; ++next) {
        wave.Change(changes[next].ms, changes[next].hz);
        if (next == 2) click_seen = samples.size();
      }
      wave.Fill(buffer, now);
      samples.insert(samples.end(), buffer.begin(), buffer.end());
    }
    ASSERT_EQ(next, changes.size());
    const long sounding = Sounding(samples, click_seen);
    EXPECT_TRUE(sounding == 44 || sounding == 45) << sounding;  // 1 ms at 44.1 kHz, to the sample
    EXPECT_LE(FirstSounding(samples, click_seen) - click_seen, static_cast<std::size_t>(3 * kBuffer));
  }
}

}  // namespace
