// assetgen --out DIR [--sheet FILE] [--icon FILE] [--web-icons DIR] [--font FILE]
// Draws every image (at 1x in DIR, at higher densities in DIR/2x, DIR/3x, ...) and synthesizes every sound
// of the game into DIR; with --sheet also writes one contact sheet of all 1x images for review.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/scales.h"

namespace {

using namespace assetgen;

struct Options {
    std::string out;
    std::string sheet;
    std::string icon;
    std::string webIcons;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

std::optional<Options> parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = false;
        if (arg == "--out") ok = value(o.out);
        if (arg == "--sheet") ok = value(o.sheet);
        if (arg == "--icon") ok = value(o.icon);
        if (arg == "--web-icons") ok = value(o.webIcons);
        if (arg == "--font") ok = value(o.font);
        if (!ok) {
            std::fprintf(stderr, "assetgen: bad argument '%s'\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "assetgen: --out DIR is required\n");
        return std::nullopt;
    }
    return o;
}

ImageFormat formatOf(const std::string& file) {
    return file.ends_with(".jpg") ? ImageFormat::Jpg : ImageFormat::Png;
}

// Runs work(i) for i in [0, count) on all cores.
template <class Work>
void parallelFor(size_t count, Work work) {
    std::atomic<size_t> next{0};
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 16));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++)
                work(i);
        });
    }
    for (auto& th : pool)
        th.join();
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseArgs(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: assetgen --out DIR [--sheet FILE] [--icon FILE] [--web-icons DIR] [--font FILE]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::error_code ec;
    std::filesystem::create_directories(options->out, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", options->out.c_str(), ec.message().c_str());
        return 1;
    }
    std::string error;
    if (!loadFont(options->font, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    std::vector<ImageJob> images;
    addBackgrounds(images);
    addPanels(images);
    addButtons(images);
    addGauge(images);
    addGameEffects(images);
    addPlayer(images);
    addDigits(images);
    addGoals(images);
    std::vector<SoundJob> sounds;
    addMusic(sounds);
    addSoundEffects(sounds);

    std::mutex logMutex;
    std::atomic<int> failures{0};
    auto fail = [&](const std::string& file, const std::string& why) {
        std::lock_guard lock(logMutex);
        std::fprintf(stderr, "assetgen: %s: %s\n", file.c_str(), why.c_str());
        ++failures;
    };

    // Every image at each of its densities; the largest pictures first, so no core is left with one at the
    // end.
    struct Render {
        size_t job;
        int density;
    };
    std::vector<Render> renders;
    for (size_t k = 0; k < images.size(); ++k) {
        for (int d : densitiesFor(images[k].file)) {
            renders.push_back({k, d});
            std::filesystem::create_directories(std::filesystem::path(options->out) / pathAtDensity("", d),
                                                ec);
        }
    }
    auto pixels = [&](const Render& r) {
        return double(images[r.job].width) * images[r.job].height * r.density * r.density;
    };
    std::stable_sort(renders.begin(), renders.end(),
                     [&](const Render& a, const Render& b) { return pixels(a) > pixels(b); });

    // Sounds first: the music is the longest single job, so it starts before the pictures fill the cores.
    // The 1x canvases are kept for the contact sheet.
    std::vector<std::unique_ptr<Canvas>> canvases(images.size());
    const size_t total = sounds.size() + renders.size();
    parallelFor(total, [&](size_t i) {
        if (i < sounds.size()) {
            const SoundJob& job = sounds[i];
            std::string why;
            if (!writeOgg(job.make(), options->out + "/" + job.file, &why)) fail(job.file, why);
            return;
        }
        const Render& r = renders[i - sounds.size()];
        const ImageJob& job = images[r.job];
        const std::string file = pathAtDensity(job.file, r.density);
        auto canvas = std::make_unique<Canvas>(job.width, job.height, r.density);
        job.draw(*canvas);
        std::string why;
        if (!canvas->ok()) {
            fail(file, cairo_status_to_string(cairo_status(canvas->cr())));
        } else if (!saveImage(canvas->surface(), options->out + "/" + file, formatOf(job.file), &why)) {
            fail(file, why);
        }
        if (r.density == 1) canvases[r.job] = std::move(canvas);
    });

    if (!options->sheet.empty()) {
        std::vector<SheetEntry> entries;
        for (size_t k = 0; k < images.size(); ++k)
            entries.push_back({&images[k].file, canvases[k]->surface()});
        if (!writeContactSheet(entries, options->sheet, &error)) fail(options->sheet, error);
    }
    // The icon: the ball on the game's navy, in a rounded square; a maskable one fills the whole square
    // and keeps the ball inside the safe circle that launchers crop to.
    auto writeIcon = [&](int size, bool maskable, const std::string& path) {
        Canvas icon(size, size);
        cairo_t* cr = icon.cr();
        const double k = size / 256.0;
        if (maskable)
            cairo_rectangle(cr, 0, 0, size, size);
        else
            roundedRect(cr, 8 * k, 8 * k, 240 * k, 240 * k, 48 * k);
        cairo_set_source_rgb(cr, 0x1B / 255.0, 0x2A / 255.0, 0x4A / 255.0);
        cairo_fill(cr);
        drawBall(cr, 128 * k, 128 * k, (maskable ? 74 : 92) * k, 0.35);
        std::string why;
        if (!saveImage(icon.surface(), path, ImageFormat::Png, &why)) fail(path, why);
    };
    if (!options->icon.empty()) writeIcon(256, false, options->icon);
    if (!options->webIcons.empty()) {
        std::filesystem::create_directories(options->webIcons, ec);
        const std::filesystem::path dir(options->webIcons);
        writeIcon(192, false, (dir / "icon-192.png").string());
        writeIcon(512, false, (dir / "icon-512.png").string());
        writeIcon(512, true, (dir / "icon-maskable-512.png").string());
        writeIcon(180, true, (dir / "apple-touch-icon.png").string());  // iOS rounds its corners itself
    }
    canvases.clear();
    unloadFont();
    SDL_Quit();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu images (%zu files at every density) and %zu sounds in %s (%.2f s)\n",
                images.size(), renders.size(), sounds.size(), options->out.c_str(), seconds);
    if (failures > 0) {
        std::fprintf(stderr, "assetgen: %d file(s) could not be written\n", failures.load());
        return 1;
    }
    return 0;
}
