// The floor of the start-up bench (scripts/startup_bench.sh): the least a windowed start can cost
// on this machine. An SDL window with an OpenGL ES 3.0 context asked for as the game asks for
// it, one cleared frame presented, then the same log line the game writes for its first frame.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdio>

#include "platform/app/gles_attributes.hpp"

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "[error] No window: %s\n", SDL_GetError());
        return 1;
    }
    lockhaul::GlesAttributes::Request();
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "[error] No OpenGL ES 3.0 context: %s\n", SDL_GetError());
        return 1;
    }
    std::fprintf(stderr, "[info] Window: GL ready\n");
    SDL_PumpEvents();
    glClearColor(0.08f, 0.13f, 0.18f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::fprintf(stderr, "[info] Window: scene Floor first drawn\n");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
