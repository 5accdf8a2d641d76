// The terminal machine's speaker through SDL's audio subsystem alone.
#include <SDL.h>

#include <chrono>
#include <span>

#include "pc/speaker_wave.h"
#include "pc/terminal/terminal_speaker.h"

namespace pc {
namespace {

constexpr int kAudioRate = 44100;
constexpr int kAudioBufferSamples = 512;
constexpr std::int16_t kAudioAmplitude = 6000;
constexpr std::uint64_t kCloseAfterSilenceMs = 5000;

}  // namespace

struct TerminalSpeaker::Device {
  SDL_AudioDeviceID id = 0;
  std::unique_ptr<SpeakerWave> wave;
  // The wave is stamped on a clock of its own that the audio thread can read; the
  // machine's clock stands still while the program is suspended, this one never does.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  std::uint64_t Ms() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
  }
  static void Callback(void* self, std::uint8_t* stream, int length) {
    auto* device = static_cast<Device*>(self);
    device->wave->Fill(std::span(reinterpret_cast<std::int16_t*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(std::int16_t)),
                       device->Ms());
  }
  ~Device() {
    if (id != 0) SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

TerminalSpeaker::TerminalSpeaker() = default;
TerminalSpeaker::~TerminalSpeaker() = default;

bool TerminalSpeaker::Available() { return true; }

void TerminalSpeaker::Change(std::uint64_t now_ms, unsigned hz) {
  last_change_ms_ = now_ms;
  hz_ = hz;
  if (!device_ && hz != 0 && !unavailable_) {
    // SDL would otherwise take SIGINT and SIGTERM for itself; the terminal machine has its
    // own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      unavailable_ = true;
      return;
    }
    auto device = std::make_unique<Device>();
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBufferSamples;
    want.callback = &Device::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->id == 0) {
      unavailable_ = true;  // no device: silent from now on (the destructor quits the subsystem)
      return;
    }
    device->wave = std::make_unique<SpeakerWave>(have.freq, kAudioAmplitude);
    device_ = std::move(device);
    SDL_PauseAudioDevice(device_->id, 0);
  }
  if (!device_) return;
  SDL_LockAudioDevice(device_->id);
  device_->wave->Change(device_->Ms(), hz);
  SDL_UnlockAudioDevice(device_->id);
}

void TerminalSpeaker::CloseWhenSilent(std::uint64_t now_ms) {
  if (device_ && hz_ == 0 && now_ms - last_change_ms_ >= kCloseAfterSilenceMs) device_.reset();
}

}  // namespace pc
