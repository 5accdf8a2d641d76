#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "pc/host/posix/shared_library.h"
#include "pc/host/speaker/speaker.h"
#include "pc/host/speaker/speaker_device.h"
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
    SharedLibrary library("libSDL2-2.0.so.0");
    if (!library.Loaded()) return nullptr;
    static Sdl loaded;
    auto get = [&](auto& function, const char* name) { library.Get(function, name); };
    get(loaded.SetHint, "SDL_SetHint");
    get(loaded.InitSubSystem, "SDL_InitSubSystem");
    get(loaded.QuitSubSystem, "SDL_QuitSubSystem");
    get(loaded.OpenAudioDevice, "SDL_OpenAudioDevice");
    get(loaded.CloseAudioDevice, "SDL_CloseAudioDevice");
    get(loaded.PauseAudioDevice, "SDL_PauseAudioDevice");
    get(loaded.LockAudioDevice, "SDL_LockAudioDevice");
    get(loaded.UnlockAudioDevice, "SDL_UnlockAudioDevice");
    return library.Complete() ? &loaded : nullptr;
  }();
  return sdl;
}

class SdlSpeaker : public SpeakerDevice {
 public:
  SdlSpeaker(const Sdl& sdl, std::chrono::steady_clock::time_point origin) : sdl_(sdl), origin_(origin) {}
  ~SdlSpeaker() override {
    if (id_ != 0) sdl_.CloseAudioDevice(id_);
    // Without the subsystem no thread of SDL's keeps looking for devices coming up.
    sdl_.QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Opens the default device (paused); false when there is none.
  bool Open() {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBufferSamples;
    want.callback = &SdlSpeaker::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    id_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id_ == 0) return false;
    wave_ = std::make_unique<SpeakerWave>(have.freq, kSpeakerAmplitude);
    return true;
  }
  void Change(std::uint64_t at_ms, unsigned hz) override {
    sdl_.LockAudioDevice(id_);
    wave_->Change(at_ms, hz);
    sdl_.UnlockAudioDevice(id_);
  }
  void Start() override { sdl_.PauseAudioDevice(id_, 0); }

 private:
  static void Callback(void* self, std::uint8_t* stream, int length) {
    auto* speaker = static_cast<SdlSpeaker*>(self);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          speaker->origin_);
    speaker->wave_->Fill(std::span(reinterpret_cast<std::int16_t*>(stream),
                                   static_cast<std::size_t>(length) / sizeof(std::int16_t)),
                         static_cast<std::uint64_t>(ms.count()));
  }

  const Sdl& sdl_;
  std::chrono::steady_clock::time_point origin_;
  SDL_AudioDeviceID id_ = 0;
  std::unique_ptr<SpeakerWave> wave_;
};

std::unique_ptr<SpeakerDevice> OpenSdlSpeaker(std::chrono::steady_clock::time_point origin) {
  const Sdl* sdl = LoadSdl();
  if (!sdl) return nullptr;  // no SDL installed
  // SDL would otherwise take SIGINT and SIGTERM for itself; the back ends have their own.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  // (Without a device, its end quits the subsystem.)
  auto speaker = std::make_unique<SdlSpeaker>(*sdl, origin);
  if (!speaker->Open()) return nullptr;
  return speaker;
}

#if TASTO_SPEAKER_ALSA
// Where ALSA's default device cannot be opened, SDL's audio can still play only through a
// sound system ALSA does not reach: a PulseAudio or PipeWire server (without ALSA's plugin for
// it), JACK, sndio or OSS. Without a trace of any of them SDL would load itself and its
// window libraries (some 6 MiB) to find no device either; where it is loaded already (the
// window's), its audio is tried all the same, as its hints may ask for a driver of its own.
bool SdlMayFindADevice() {
  if (void* loaded = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(loaded);
    return true;
  }
  for (const char* name : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER", "AUDIODEVICE"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  std::string runtime;
  if (const char* folder = std::getenv("XDG_RUNTIME_DIR"); folder && *folder)
    runtime = folder;
  else
    runtime = "/run/user/" + std::to_string(getuid());
  const std::string uid = std::to_string(getuid());
  const std::string paths[] = {runtime + "/pulse/native", runtime + "/pipewire-0",
                               "/run/pulse/native",       "/var/run/pulse/native",
                               "/dev/shm/jack-" + uid,    "/tmp/sndio",
                               "/tmp/sndio-" + uid,       "/dev/dsp"};
  for (const std::string& path : paths) {
    struct stat found;
    if (stat(path.c_str(), &found) == 0) return true;
  }
  return false;
}
#endif

}  // namespace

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
    device_->Change(last_change_ms_, hz);
    return;
  }
  if (pending_.size() == kMaxPending) pending_.pop_front();
  pending_.push_back({last_change_ms_, hz});
}

void Speaker::OpenDevice() {
  std::unique_ptr<SpeakerDevice> device;
#if TASTO_SPEAKER_ALSA
  // SDL's audio when a driver of its own is asked for (its dummy or file driver).
  const char* const sdl_driver = std::getenv("SDL_AUDIODRIVER");
  const bool sdl_asked = sdl_driver && *sdl_driver;
  if (!sdl_asked) device = OpenAlsaSpeaker(start_);
  if (!device && (sdl_asked || SdlMayFindADevice())) device = OpenSdlSpeaker(start_);
#else
  device = OpenSdlSpeaker(start_);
#endif
  if (!device) {
    unavailable_ = true;  // no library or no device: silent from now on
    return;
  }
  // The device is still paused: the changes that waited go in with their own moments.
  for (const Pending& change : pending_) device->Change(change.at_ms, change.hz);
  device_ = std::move(device);
  opened_ms_ = Ms();
  device_->Start();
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
