#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: hoopstreak [--help]\n");
            return 0;
        }
    }
    std::fprintf(stderr, "hoopstreak: the game is not built yet; only the engine layer exists\n");
    return 0;
}
