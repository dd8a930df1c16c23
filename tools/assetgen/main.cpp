// assetgen --out DIR --names FILE [--sheet FILE] [--icon FILE] [--web-icons DIR] [--font FILE]
// Draws every image (at 1x in DIR, at higher densities in DIR/2x, DIR/3x, ...) and synthesizes every sound
// of the game into DIR; with --sheet also writes one contact sheet of all 1x images for review. FILE lists
// every file DIR may hold: a job for a file not on it, or a listed name without a job, fails the run.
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
#include "tools/assetgen/name_list.h"
#include "tools/assetgen/png_writer.h"
#include "tools/assetgen/scales.h"

namespace {

using namespace assetgen;

struct Options {
    std::string out;
    std::string names;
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
        if (arg == "--names") ok = value(o.names);
        if (arg == "--sheet") ok = value(o.sheet);
        if (arg == "--icon") ok = value(o.icon);
        if (arg == "--web-icons") ok = value(o.webIcons);
        if (arg == "--font") ok = value(o.font);
        if (!ok) {
            std::fprintf(stderr, "assetgen: bad argument '%s'\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (o.out.empty() || o.names.empty()) {
        std::fprintf(stderr, "assetgen: --out DIR and --names FILE are required\n");
        return std::nullopt;
    }
    return o;
}

ImageFormat formatOf(const std::string& file) {
    return file.ends_with(".jpg") ? ImageFormat::Jpg : ImageFormat::Png;
}

// Every set's JPEGs at one quality. Lower ones at 2x and 3x (85 and 80) saved about a quarter of their
// bytes but came to 41-45 dB against these, under the 45 dB every reduced picture is held to.
constexpr int kJpegQuality = 92;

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

// Files that could not be made, each logged once; safe from every worker thread.
class Failures {
  public:
    void add(const std::string& file, const std::string& why) {
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "assetgen: %s: %s\n", file.c_str(), why.c_str());
        ++count_;
    }
    int count() const { return count_; }

  private:
    std::mutex mutex_;
    std::atomic<int> count_{0};
};

std::vector<ImageJob> allImages() {
    std::vector<ImageJob> images;
    addBackgrounds(images);
    addPanels(images);
    addButtons(images);
    addGauge(images);
    addGameEffects(images);
    addPlayer(images);
    addDigits(images);
    addGoals(images);
    return images;
}

std::vector<SoundJob> allSounds() {
    std::vector<SoundJob> sounds;
    addMusic(sounds);
    addSoundEffects(sounds);
    return sounds;
}

// Every file the jobs make is on the list and every listed name has its job; says what differs otherwise.
bool matchesList(const NameList& listed, const std::vector<ImageJob>& images,
                 const std::vector<SoundJob>& sounds) {
    std::vector<std::string> made;
    for (const ImageJob& job : images)
        made.push_back(job.file);
    for (const SoundJob& job : sounds)
        made.push_back(job.file);
    const std::vector<std::string> problems = compareWithList(listed, made);
    for (const std::string& p : problems)
        std::fprintf(stderr, "assetgen: %s\n", p.c_str());
    if (!problems.empty())
        std::fprintf(
            stderr,
            "assetgen: the jobs and %s disagree; add the name to the list or the job, or remove both\n",
            listed.path.c_str());
    return problems.empty();
}

struct Render {
    size_t job;
    int density;
};

// Every image at each of its densities (their folders made); the largest pictures first, so no core is
// left with one at the end.
std::vector<Render> planRenders(const std::vector<ImageJob>& images, const std::string& out) {
    std::vector<Render> renders;
    std::error_code ec;
    for (size_t k = 0; k < images.size(); ++k) {
        for (int d : densitiesFor(images[k].file)) {
            renders.push_back({k, d});
            std::filesystem::create_directories(std::filesystem::path(out) / pathAtDensity("", d), ec);
        }
    }
    auto pixels = [&](const Render& r) {
        return double(images[r.job].width) * images[r.job].height * r.density * r.density;
    };
    std::stable_sort(renders.begin(), renders.end(),
                     [&](const Render& a, const Render& b) { return pixels(a) > pixels(b); });
    return renders;
}

// Sounds first: the music is the longest single job, so it starts before the pictures fill the cores.
// Returns the 1x canvases, kept for the contact sheet.
std::vector<std::unique_ptr<Canvas>> makeAll(const std::vector<ImageJob>& images,
                                             const std::vector<SoundJob>& sounds,
                                             const std::vector<Render>& renders, const std::string& out,
                                             Failures& failures, ImageReport& report) {
    std::vector<std::unique_ptr<Canvas>> canvases(images.size());
    parallelFor(sounds.size() + renders.size(), [&](size_t i) {
        if (i < sounds.size()) {
            const SoundJob& job = sounds[i];
            const Sound sound = job.make();
            const double seconds = static_cast<double>(sound.samples.size()) /
                                   (sound.channels * static_cast<double>(kSampleRate));
            std::string why;
            if (seconds < job.minSeconds || seconds > job.maxSeconds) {
                char range[128];
                std::snprintf(range, sizeof range, "%.3f s long, outside the %.3f to %.3f s its use allows",
                              seconds, job.minSeconds, job.maxSeconds);
                failures.add(job.file, range);
            } else if (!writeOgg(sound, out + "/" + job.file, &why)) {
                failures.add(job.file, why);
            }
            return;
        }
        const Render& r = renders[i - sounds.size()];
        const ImageJob& job = images[r.job];
        const std::string file = pathAtDensity(job.file, r.density);
        auto canvas = std::make_unique<Canvas>(job.width, job.height, r.density);
        job.draw(*canvas);
        std::string why;
        if (!canvas->ok()) {
            failures.add(file, cairo_status_to_string(cairo_status(canvas->cr())));
        } else if (formatOf(job.file) == ImageFormat::Png) {
            PngWritten written;
            if (writeReducedPng(straightPixels(canvas->surface(), ImageFormat::Png), out + "/" + file,
                                kMinPalettePsnr, &written, &why))
                report.addPng(file, written);
            else
                failures.add(file, why);
        } else {
            double psnr = 0;
            if (writeJpeg(straightPixels(canvas->surface(), ImageFormat::Jpg), out + "/" + file, kJpegQuality,
                          &psnr, &why))
                report.addJpeg(file, psnr);
            else
                failures.add(file, why);
        }
        if (r.density == 1) canvases[r.job] = std::move(canvas);
    });
    return canvases;
}

// The icon: the ball on the game's navy, in a rounded square; a maskable one fills the whole square
// and keeps the ball inside the safe circle that launchers crop to.
void writeIcon(int size, bool maskable, const std::string& path, Failures& failures) {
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
    if (!saveImage(icon.surface(), path, ImageFormat::Png, &why)) failures.add(path, why);
}

// The page's icons: home screens, the install prompt and iOS.
void writeWebIcons(const std::string& folder, Failures& failures) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path dir(folder);
    writeIcon(192, false, (dir / "icon-192.png").string(), failures);
    writeIcon(512, false, (dir / "icon-512.png").string(), failures);
    writeIcon(512, true, (dir / "icon-maskable-512.png").string(), failures);
    writeIcon(180, true, (dir / "apple-touch-icon.png").string(), failures);  // iOS rounds its corners itself
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseArgs(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: assetgen --out DIR --names FILE [--sheet FILE] [--icon FILE] [--web-icons DIR] "
                     "[--font FILE]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const std::optional<NameList> listed = readNameList(options->names, &error);
    if (!listed) {
        for (size_t from = 0; from < error.size();) {
            const size_t end = std::min(error.find('\n', from), error.size());
            std::fprintf(stderr, "assetgen: %s\n", error.substr(from, end - from).c_str());
            from = end + 1;
        }
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(options->out, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", options->out.c_str(), ec.message().c_str());
        return 1;
    }
    if (!loadFont(options->font, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    const std::vector<ImageJob> images = allImages();
    const std::vector<SoundJob> sounds = allSounds();
    if (!matchesList(*listed, images, sounds)) return 1;
    const std::vector<Render> renders = planRenders(images, options->out);
    Failures failures;
    ImageReport report;
    std::vector<std::unique_ptr<Canvas>> canvases =
        makeAll(images, sounds, renders, options->out, failures, report);

    if (!options->sheet.empty()) {
        std::vector<SheetEntry> entries;
        for (size_t k = 0; k < images.size(); ++k)
            entries.push_back({&images[k].file, canvases[k]->surface()});
        if (!writeContactSheet(entries, options->sheet, &error)) failures.add(options->sheet, error);
    }
    if (!options->icon.empty()) writeIcon(256, false, options->icon, failures);
    if (!options->webIcons.empty()) writeWebIcons(options->webIcons, failures);
    canvases.clear();
    unloadFont();
    SDL_Quit();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu images (%zu files at every density) and %zu sounds in %s (%.2f s)\n",
                images.size(), renders.size(), sounds.size(), options->out.c_str(), seconds);
    std::printf("assetgen: %s\n", report.summary().c_str());
    if (failures.count() > 0) {
        std::fprintf(stderr, "assetgen: %d file(s) could not be written\n", failures.count());
        return 1;
    }
    return 0;
}
