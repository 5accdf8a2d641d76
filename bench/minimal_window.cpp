// The floor for the window program's start: an SDL program that opens one 720 x 400 window
// the plainest way, draws two colours into its surface (half and half) and waits for the close. Measured
// beside the program by bench/window_start_bench.sh (x_probe start: exec to first drawing).
#include <SDL.h>

int main() {
  // The surface in memory, as the window program has it (not a 3D renderer's texture).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 400, 0);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0xAA));
  const SDL_Rect half{0, 0, 360, 400};
  SDL_FillRect(surface, &half, SDL_MapRGB(surface->format, 0, 0xAA, 0));
  SDL_UpdateWindowSurface(window);
  for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN))
      SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
