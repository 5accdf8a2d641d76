// The functions of SDL the window calls, from the library loaded when the first window is
// made rather than when the program starts: a program that runs in the terminal goes
// without SDL and the dozens of libraries it brings (X, Wayland, the sound servers), at its
// start and in its memory. Called as Sdl().CreateWindow(...), as SDL_CreateWindow would be.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace pc {

struct SdlLibrary {
  decltype(&SDL_CreateRGBSurfaceWithFormat) CreateRGBSurfaceWithFormat;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_EventState) EventState;
  decltype(&SDL_FlushEvents) FlushEvents;
  decltype(&SDL_FreeSurface) FreeSurface;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetWindowFlags) GetWindowFlags;
  decltype(&SDL_GetWindowSize) GetWindowSize;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_GetWindowWMInfo) GetWindowWMInfo;
  decltype(&SDL_HasEvents) HasEvents;
  decltype(&SDL_Init) Init;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_PeepEvents) PeepEvents;
  decltype(&SDL_PumpEvents) PumpEvents;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen;
  decltype(&SDL_SetWindowMinimumSize) SetWindowMinimumSize;
  decltype(&SDL_SetWindowTitle) SetWindowTitle;
  decltype(&SDL_StopTextInput) StopTextInput;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
  decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
  decltype(&SDL_UpperBlit) UpperBlit;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
};

// Loads the library once (it stays loaded; one already loaded is the one used); throws
// std::runtime_error naming the library when it cannot be loaded.
const SdlLibrary& Sdl();

}  // namespace pc
