// The terminal machine's speaker through SDL's audio subsystem alone. The SDL library is
// loaded only when the first tone sounds (dlopen), so that a terminal program that never
// beeps, and every start, go without it and the many libraries it brings.
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <span>
#include <type_traits>

#include "pc/speaker_wave.h"
#include "pc/terminal/terminal_speaker.h"

namespace pc {
namespace {

constexpr int kAudioRate = 44100;
constexpr int kAudioBufferSamples = 512;
constexpr std::int16_t kAudioAmplitude = 6000;
constexpr std::uint64_t kCloseAfterSilenceMs = 5000;

// The SDL functions used here, from the library loaded at the first tone.
struct Sdl {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_LockAudioDevice) LockAudioDevice;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
};

// Loads the library once (it stays loaded); nothing when it is not installed.
const Sdl* LoadSdl() {
  static const Sdl* const sdl = []() -> const Sdl* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Sdl loaded;
    bool complete = true;
    auto get = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      complete = complete && function != nullptr;
    };
    get(loaded.SetHint, "SDL_SetHint");
    get(loaded.InitSubSystem, "SDL_InitSubSystem");
    get(loaded.QuitSubSystem, "SDL_QuitSubSystem");
    get(loaded.OpenAudioDevice, "SDL_OpenAudioDevice");
    get(loaded.CloseAudioDevice, "SDL_CloseAudioDevice");
    get(loaded.PauseAudioDevice, "SDL_PauseAudioDevice");
    get(loaded.LockAudioDevice, "SDL_LockAudioDevice");
    get(loaded.UnlockAudioDevice, "SDL_UnlockAudioDevice");
    return complete ? &loaded : nullptr;
  }();
  return sdl;
}

}  // namespace

struct TerminalSpeaker::Device {
  const Sdl* sdl = LoadSdl();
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
    if (id != 0) sdl->CloseAudioDevice(id);
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
  }
};

TerminalSpeaker::TerminalSpeaker() = default;
TerminalSpeaker::~TerminalSpeaker() = default;

void TerminalSpeaker::Change(std::uint64_t now_ms, unsigned hz) {
  last_change_ms_ = now_ms;
  hz_ = hz;
  if (!device_ && hz != 0 && !unavailable_) {
    const Sdl* sdl = LoadSdl();
    if (!sdl) {
      unavailable_ = true;  // no SDL installed: silent
      return;
    }
    // SDL would otherwise take SIGINT and SIGTERM for itself; the terminal machine has its
    // own handlers.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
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
    device->id = sdl->OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->id == 0) {
      unavailable_ = true;  // no device: silent from now on (the destructor quits the subsystem)
      return;
    }
    device->wave = std::make_unique<SpeakerWave>(have.freq, kAudioAmplitude);
    device_ = std::move(device);
    sdl->PauseAudioDevice(device_->id, 0);
  }
  if (!device_) return;
  device_->sdl->LockAudioDevice(device_->id);
  device_->wave->Change(device_->Ms(), hz);
  device_->sdl->UnlockAudioDevice(device_->id);
}

void TerminalSpeaker::CloseWhenSilent(std::uint64_t now_ms) {
  if (device_ && hz_ == 0 && now_ms - last_change_ms_ >= kCloseAfterSilenceMs) device_.reset();
}

}  // namespace pc
