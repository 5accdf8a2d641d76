/*
 * Loads SDL2 at run time and gives the program a table of its functions, filled by name on the
 * first call and shared by all later ones. A library that cannot be loaded, or that lacks one of
 * the functions, ends in an exception with a translated message.
 */
#include "pc/sdl/sdl_library.h"

#include <stdexcept>
#include <string>

#include "pc/host/posix/shared_library.h"
#include "text/messages.h"

namespace pc {

const SdlLibrary& Sdl() {
  // When the initialiser throws, the static counts as not yet built, so the next call tries the
  // loading again.
  static const SdlLibrary library = [] {
    SharedLibrary shared("libSDL2-2.0.so.0");
    if (!shared.Loaded()) throw std::runtime_error(text::Tr("cannot load SDL: %s", {dlerror()}));
    SdlLibrary loaded{};
    // Generic because each function pointer has its own type. A member added to SdlLibrary needs a
    // line here too, as nothing else in this function fills it.
    auto get = [&](auto& function, const char* name) { shared.Get(function, name); };
    get(loaded.CreateRGBSurfaceWithFormat, "SDL_CreateRGBSurfaceWithFormat");
    get(loaded.CreateWindow, "SDL_CreateWindow");
    get(loaded.DestroyWindow, "SDL_DestroyWindow");
    get(loaded.EventState, "SDL_EventState");
    get(loaded.FlushEvents, "SDL_FlushEvents");
    get(loaded.FreeSurface, "SDL_FreeSurface");
    get(loaded.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver");
    get(loaded.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds");
    get(loaded.GetError, "SDL_GetError");
    get(loaded.GetWindowFlags, "SDL_GetWindowFlags");
    get(loaded.GetWindowSize, "SDL_GetWindowSize");
    get(loaded.GetWindowSurface, "SDL_GetWindowSurface");
    get(loaded.GetWindowWMInfo, "SDL_GetWindowWMInfo");
    get(loaded.HasEvents, "SDL_HasEvents");
    get(loaded.Init, "SDL_Init");
    get(loaded.LockSurface, "SDL_LockSurface");
    get(loaded.PeepEvents, "SDL_PeepEvents");
    get(loaded.PumpEvents, "SDL_PumpEvents");
    get(loaded.Quit, "SDL_Quit");
    get(loaded.SetHint, "SDL_SetHint");
    get(loaded.SetWindowFullscreen, "SDL_SetWindowFullscreen");
    get(loaded.SetWindowMinimumSize, "SDL_SetWindowMinimumSize");
    get(loaded.SetWindowTitle, "SDL_SetWindowTitle");
    get(loaded.StopTextInput, "SDL_StopTextInput");
    get(loaded.UnlockSurface, "SDL_UnlockSurface");
    get(loaded.UpdateWindowSurface, "SDL_UpdateWindowSurface");
    get(loaded.UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects");
    get(loaded.UpperBlit, "SDL_UpperBlit");
    get(loaded.WaitEventTimeout, "SDL_WaitEventTimeout");
    // Asked once after all the lookups, so no caller ever receives a table with some of these
    // functions not found.
    if (!shared.Complete())
      throw std::runtime_error(text::Tr("the SDL library lacks %s", {shared.Missing()}));
    return loaded;
  }();
  return library;
}

}  // namespace pc
