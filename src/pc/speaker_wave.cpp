#include "pc/speaker_wave.h"

#include <algorithm>

namespace pc {
namespace {

// After this much silence the next change anchors afresh, so that the audio clock and the
// machine's clock cannot drift apart over a long run.
constexpr int kReanchorAfterSeconds = 1;

}  // namespace

SpeakerWave::SpeakerWave(int sample_rate, std::int16_t amplitude)
    : sample_rate_(std::max(sample_rate, 1)), amplitude_(amplitude) {}

void SpeakerWave::Change(std::uint64_t at_ms, unsigned hz) { pending_.push_back({at_ms, hz}); }

void SpeakerWave::Shift(std::int64_t samples) {
  // At most a buffer's worth (of the largest buffer seen) since the anchoring: a device
  // whose clock runs ahead of the machine's would otherwise push the tones ever later.
  const std::int64_t room = std::max<std::int64_t>(most_buffer_ - shifted_, 0);
  const std::int64_t by = std::min(samples, room);
  anchor_sample_ += by;
  shifted_ += by;
}

std::int64_t SpeakerWave::SampleOf(std::uint64_t ms) const {
  const std::int64_t delta_ms = static_cast<std::int64_t>(ms) - static_cast<std::int64_t>(anchor_ms_);
  // Rounded down on both sides of the anchor, so that every span of whole milliseconds is
  // the same number of samples wherever it lies.
  const std::int64_t scaled = delta_ms * sample_rate_;
  return anchor_sample_ + (scaled >= 0 ? scaled / 1000 : -((-scaled + 999) / 1000));
}

void SpeakerWave::Fill(std::span<std::int16_t> out, std::uint64_t now_ms) {
  const std::int64_t size = static_cast<std::int64_t>(out.size());
  most_buffer_ = std::max(most_buffer_, size);
  if (!anchored_ && !pending_.empty()) {
    // The first change is heard one buffer after now_ms, less the time since it came; but
    // never before this buffer: a change that reaches the samples later than a buffer (the
    // device came up after it, the audio thread was held up) starts the buffer, and the
    // changes after it keep their distances to it, so that a beep keeps its length.
    anchored_ = true;
    anchor_ms_ = std::min(pending_.front().at_ms, now_ms);
    const std::int64_t since_first =
        static_cast<std::int64_t>(now_ms - anchor_ms_) * sample_rate_ / 1000;
    anchor_sample_ = samples_made_ + std::max<std::int64_t>(size - since_first, 0);
    shifted_ = 0;
  }
  if (anchored_ && hz_ == 0 && !pending_.empty()) {
    // A tone that comes in silence after buffers made ahead of the clock would start in the
    // past: it starts this buffer instead, and what follows it keeps its distance, so that
    // neither it nor its end is cut.
    const std::int64_t late = samples_made_ - SampleOf(pending_.front().at_ms);
    if (late > 0) Shift(late);
  }
  // The highest tone a square wave can carry at this rate is half of it.
  const std::uint64_t rate = static_cast<std::uint64_t>(sample_rate_);
  for (std::int64_t i = 0; i < size; ++i) {
    const std::int64_t sample = samples_made_ + i;
    while (!pending_.empty() && SampleOf(pending_.front().at_ms) <= sample) {
      if (pending_.front().hz != hz_) {
        hz_ = pending_.front().hz;
        phase_ = 0;
      }
      pending_.pop_front();
      last_change_sample_ = sample;
    }
    if (hz_ == 0) {
      out[i] = 0;
      continue;
    }
    out[i] = phase_ < rate / 2 ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
    phase_ = (phase_ + std::min<std::uint64_t>(hz_, rate / 2)) % rate;
  }
  samples_made_ += size;
  if (anchored_ && pending_.empty() && hz_ == 0) {
    // In silence the clock's moment maps to no sample before the next buffer: a change that
    // comes after this one is made falls into a buffer still to be made, with the changes
    // after it, however unevenly the device asks for its buffers.
    const std::int64_t ahead = samples_made_ - SampleOf(now_ms);
    if (ahead > 0) Shift(ahead);
  }
  if (anchored_ && pending_.empty() && hz_ == 0 &&
      samples_made_ - last_change_sample_ > kReanchorAfterSeconds * sample_rate_)
    anchored_ = false;
}

}  // namespace pc
