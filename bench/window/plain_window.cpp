// The floor of the window's idle cost: a plain SDL window of the game's size whose renderer only clears and
// presents at 60 Hz, paced by sleeping as the game's own loop is (vsync off, as the game has it). What this
// costs is the display's and the GL's, not the game's.
//   plain_window WIDTH HEIGHT SECONDS
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: plain_window WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    if (w <= 0 || h <= 0 || seconds <= 0) {
        std::fprintf(stderr, "plain_window: size %s x %s or time %s refused\n", argv[1], argv[2], argv[3]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "plain_window: no display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Window* window = SDL_CreateWindow("plain window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                          h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "plain_window: no window or renderer: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::fprintf(stderr, "plain_window: %dx%d, renderer %s\n", w, h, info.name);

    const Uint64 hz = SDL_GetPerformanceFrequency();
    const Uint64 interval = hz / 60;
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 end = start + static_cast<Uint64>(seconds * static_cast<double>(hz));
    Uint64 next = start;
    long frames = 0;
    bool quit = false;
    while (!quit && SDL_GetPerformanceCounter() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        // A colour that changes, so every frame is a new picture, as the title's are.
        SDL_SetRenderDrawColor(renderer, 20, 32, static_cast<Uint8>(58 + (frames & 1)), 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++frames;
        next += interval;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < next)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / hz));
        else if (now - next > interval)
            next = now;  // more than a frame late: keep the cadence from here
    }
    std::fprintf(stderr, "plain_window: %ld frames\n", frames);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
