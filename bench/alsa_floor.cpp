// alsa_floor: the least memory a program can take while a click sounds through ALSA's library,
// for the terminal edition's "RSS in a lesson" beside it. It opens ALSA's default device as the
// terminal edition's speaker does (16-bit mono at 44.1 kHz, 20 ms ahead of the clock), plays a
// 1 ms click and then silence, and prints its own VmRSS before the library is touched and while
// the device is open. Whatever ALSA's configuration loads (a sound server's client libraries
// through a plugin, or nothing for the null device) is in the second figure, as it is in ours.
//
//   tasto-bench-alsa-floor [SECONDS]
#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long VmRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 0.5;
  const long before = VmRssKb();
  snd_lib_error_set_handler(&Quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, 44100, 1, 20000) < 0) {
    std::fprintf(stderr, "alsa_floor: ALSA's default device cannot be opened\n");
    return 1;
  }
  constexpr unsigned kRate = 44100;
  constexpr unsigned kPeriod = 441;  // 10 ms
  std::vector<short> samples(kPeriod, 0);
  // The click: 1 ms of a 1 kHz square wave at the start of the first period.
  for (unsigned i = 0; i < kRate / 1000; ++i) samples[i] = (i / (kRate / 2000)) % 2 ? 8000 : -8000;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (snd_pcm_writei(pcm, samples.data(), kPeriod) < 0) snd_pcm_prepare(pcm);
    std::memset(samples.data(), 0, samples.size() * sizeof samples[0]);
  }
  const long sounding = VmRssKb();
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
  std::printf("VmRSS before ALSA %.2f MiB, with the click sounding %.2f MiB\n", before / 1024.0,
              sounding / 1024.0);
  return 0;
}
