#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "pc/host/posix/shared_library.h"
#include "pc/host/speaker/speaker_device.h"
#include "pc/speaker_wave.h"

namespace pc {
namespace {

constexpr unsigned kAudioRate = 44100;
// How far ahead of the clock the device's buffer runs: the tones' delay, and what the
// writer has to keep ahead of so that the sound never breaks off.
constexpr unsigned kLatencyUs = 20000;

struct Alsa {
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_get_params) pcm_get_params;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
};

// The library's complaints (a machine without a sound card has eight lines of them) are not
// the user's business: the speaker is silent then, as it is without a library.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

const Alsa* LoadAlsa() {
  static const Alsa* const alsa = []() -> const Alsa* {
    SharedLibrary library("libasound.so.2");
    if (!library.Loaded()) return nullptr;
    static Alsa loaded;
    auto get = [&](auto& function, const char* name) { library.Get(function, name); };
    get(loaded.pcm_open, "snd_pcm_open");
    get(loaded.pcm_set_params, "snd_pcm_set_params");
    get(loaded.pcm_get_params, "snd_pcm_get_params");
    get(loaded.pcm_writei, "snd_pcm_writei");
    get(loaded.pcm_recover, "snd_pcm_recover");
    get(loaded.pcm_drop, "snd_pcm_drop");
    get(loaded.pcm_close, "snd_pcm_close");
    get(loaded.lib_error_set_handler, "snd_lib_error_set_handler");
    if (!library.Complete()) return nullptr;
    loaded.lib_error_set_handler(&QuietAlsa);
    return &loaded;
  }();
  return alsa;
}

class AlsaSpeaker : public SpeakerDevice {
 public:
  AlsaSpeaker(const Alsa& alsa, snd_pcm_t* pcm, std::size_t period,
              std::chrono::steady_clock::time_point origin)
      : alsa_(alsa), pcm_(pcm), origin_(origin), wave_(kAudioRate, kSpeakerAmplitude), samples_(period) {}

  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    woken_.notify_all();
    if (writer_.joinable()) writer_.join();
    alsa_.pcm_drop(pcm_);
    alsa_.pcm_close(pcm_);
  }

  void Change(std::uint64_t at_ms, unsigned hz) override {
    std::lock_guard lock(mutex_);
    wave_.Change(at_ms, hz);
  }

  void Start() override {
    // The writer takes no signals: they are the machine's, on its own thread.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    writer_ = std::thread([this] { Write(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

 private:
  std::uint64_t Ms() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin_)
            .count());
  }

  // Keeps the device fed a period at a time; a write blocks until the device has room. A
  // device that takes samples faster than it plays them (one that plays nowhere) is kept
  // to the clock, so that the writer never spins.
  void Write() {
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t written = 0;
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wave_.Fill(samples_, Ms());
      lock.unlock();
      snd_pcm_sframes_t n = alsa_.pcm_writei(pcm_, samples_.data(), samples_.size());
      if (n < 0) n = alsa_.pcm_recover(pcm_, static_cast<int>(n), 1);
      lock.lock();
      if (n < 0) break;  // the device has gone: silent from now on
      written += samples_.size();
      const auto due = started + std::chrono::microseconds(written * 1000000 / kAudioRate) -
                       std::chrono::microseconds(kLatencyUs);
      if (due > std::chrono::steady_clock::now()) woken_.wait_until(lock, due, [this] { return stop_; });
    }
  }

  const Alsa& alsa_;
  snd_pcm_t* pcm_;
  std::chrono::steady_clock::time_point origin_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stop_ = false;
  SpeakerWave wave_;
  std::vector<std::int16_t> samples_;
  std::thread writer_;
};

}  // namespace

std::unique_ptr<SpeakerDevice> OpenAlsaSpeaker(std::chrono::steady_clock::time_point origin) {
  const Alsa* alsa = LoadAlsa();
  if (!alsa) return nullptr;
  snd_pcm_t* pcm = nullptr;
  if (alsa->pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (alsa->pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kAudioRate, 1,
                           kLatencyUs) < 0 ||
      alsa->pcm_get_params(pcm, &buffer, &period) < 0 || period == 0) {
    alsa->pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSpeaker>(*alsa, pcm, period, origin);
}

}  // namespace pc
