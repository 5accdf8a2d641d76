#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <span>
#include <type_traits>

#include "pc/host/speaker/speaker.h"
#include "pc/machine.h"
#include "pc/speaker_wave.h"

namespace pc {
namespace {

constexpr int kAudioRate = 44100;
constexpr int kAudioBufferSamples = 512;

// The SDL functions used here, from the library loaded at the first tone (the one already
// loaded, in a program that has SDL's window).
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

struct Speaker::Device {
  const Sdl* sdl = nullptr;
  const Speaker* speaker = nullptr;
  SDL_AudioDeviceID id = 0;
  std::unique_ptr<SpeakerWave> wave;

  static void Callback(void* self, std::uint8_t* stream, int length) {
    auto* device = static_cast<Device*>(self);
    device->wave->Fill(std::span(reinterpret_cast<std::int16_t*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(std::int16_t)),
                       device->speaker->Ms());
  }
  ~Device() {
    if (id != 0) sdl->CloseAudioDevice(id);
    // Without the subsystem no thread of SDL's keeps looking for devices coming up.
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
  }
};

Speaker::Speaker(std::chrono::steady_clock::time_point origin) : start_(origin) {}
Speaker::~Speaker() = default;

std::uint64_t Speaker::Ms() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

void Speaker::Change(unsigned hz) {
  last_change_ms_ = Ms();
  hz_ = hz;
  if (unavailable_) return;
  if (device_) {
    device_->sdl->LockAudioDevice(device_->id);
    device_->wave->Change(last_change_ms_, hz);
    device_->sdl->UnlockAudioDevice(device_->id);
    return;
  }
  if (pending_.size() == kMaxPending) pending_.pop_front();
  pending_.push_back({last_change_ms_, hz});
}

void Speaker::OpenDevice() {
  const Sdl* sdl = LoadSdl();
  if (!sdl) {
    unavailable_ = true;  // no SDL installed: silent
    return;
  }
  // SDL would otherwise take SIGINT and SIGTERM for itself; the back ends have their own.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    unavailable_ = true;
    return;
  }
  auto device = std::make_unique<Device>();
  device->sdl = sdl;
  device->speaker = this;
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
    unavailable_ = true;  // no device: silent from now on (the device's end quits the subsystem)
    return;
  }
  device->wave = std::make_unique<SpeakerWave>(have.freq, kSpeakerAmplitude);
  // The device is still paused: the changes that waited go in with their own moments.
  for (const Pending& change : pending_) device->wave->Change(change.at_ms, change.hz);
  device_ = std::move(device);
  opened_ms_ = Ms();
  sdl->PauseAudioDevice(device_->id, 0);
}

void Speaker::InWait(std::uint64_t wait_ms) {
  if (!device_ && !pending_.empty() && !unavailable_ && wait_ms >= kOpenInWaitsFromMs) OpenDevice();
  if (device_ || unavailable_) pending_.clear();
}

void Speaker::Close() {
  device_.reset();
  pending_.clear();
}

std::uint64_t Speaker::MsUntilDue() const {
  if (!device_ || hz_ != 0) return kNoDeadline;
  // The silence counts from the last change, or from the opening when the changes that
  // waited for it are older (they still have to be heard).
  const std::uint64_t silent_for = Ms() - std::max(last_change_ms_, opened_ms_);
  return silent_for >= kCloseAfterSilenceMs ? 0 : kCloseAfterSilenceMs - silent_for;
}

}  // namespace pc
