// Which audio library the speaker loads when ALSA's default device cannot be opened: SDL's
// audio only where a sound system SDL could reach is there, never just to find no device.
#include "pc/host/speaker/speaker.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool Loaded(const char* library) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST(Speaker, WithoutAnAlsaDeviceSdlIsLoadedOnlyWhereAnotherSoundSystemIsThere) {
  if (Loaded("libSDL2-2.0.so.0")) GTEST_SKIP() << "SDL is loaded already in this process";
  for (const char* path : {"/run/pulse/native", "/var/run/pulse/native", "/tmp/sndio", "/dev/dsp"}) {
    struct stat found;
    if (stat(path, &found) == 0) GTEST_SKIP() << "this machine has a sound system at " << path;
  }
  char folder_template[] = "/tmp/tasto-speaker-XXXXXX";
  const std::string folder = mkdtemp(folder_template);
  // ALSA's default device is a card that is not there; no sound server anywhere.
  const std::string config = folder + "/asound.conf";
  std::ofstream(config) << "pcm.!default { type hw card 31 }\n";
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  for (const char* name :
       {"SDL_AUDIODRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER", "AUDIODEVICE"})
    unsetenv(name);
  const auto origin = std::chrono::steady_clock::now();
  {
    pc::Speaker speaker(origin);
    speaker.Change(2000);
    speaker.InWait(pc::Speaker::kOpenInWaitsFromMs);
    if (!Loaded("libasound.so.2")) GTEST_SKIP() << "built without ALSA's library";
    EXPECT_FALSE(speaker.Open());
    EXPECT_FALSE(Loaded("libSDL2-2.0.so.0")) << "SDL loaded with nothing for it to play through";
  }
  // A PulseAudio server's socket (ALSA without its plugin): SDL is tried.
  mkdir((folder + "/pulse").c_str(), 0700);
  std::ofstream(folder + "/pulse/native") << "";
  {
    pc::Speaker speaker(origin);
    speaker.Change(2000);
    speaker.InWait(pc::Speaker::kOpenInWaitsFromMs);
    speaker.Close();
  }
  EXPECT_TRUE(Loaded("libSDL2-2.0.so.0") || !dlopen("libSDL2-2.0.so.0", RTLD_LAZY))
      << "SDL not tried though a sound server's socket is there";
  unsetenv("ALSA_CONFIG_PATH");
  std::remove((folder + "/pulse/native").c_str());
  rmdir((folder + "/pulse").c_str());
  std::remove(config.c_str());
  rmdir(folder.c_str());
}

}  // namespace
