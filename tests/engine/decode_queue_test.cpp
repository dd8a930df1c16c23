/*
 * Decodes files on worker threads ahead of need and checks who does the work, how often, and who
 * frees the result. In each test prefetch names the work, take hands over a surface, and the taker
 * frees it. The decode callables capture test locals by reference, so those locals are declared
 * before the queue and outlive it.
 */
#include "engine/decode_queue.h"

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;

// Counts what it decodes, and where.
struct CountingDecode {
    std::mutex mutex;
    std::map<std::string, int> calls;
    std::map<std::string, std::thread::id> threads;
    SDL_Surface* operator()(const std::string& path) {
        // The load runs before the lock is taken, so workers can decode side by side and only the
        // bookkeeping in the two maps is serialised.
        SDL_Surface* s = IMG_Load(path.c_str());
        std::lock_guard<std::mutex> lock(mutex);
        ++calls[path];
        threads[path] = std::this_thread::get_id();
        return s;
    }
};

using ImageQueue = DecodeQueue<SDL_Surface>;

class DecodeQueueTest : public MediaTest {};

TEST_F(DecodeQueueTest, PrefetchedFilesArriveDecodedOnceEachAndBadOnesAsNothing) {
    writePng("a.png", 8, 4, Color4B(200, 10, 10, 255));
    writeJpeg("b.jpg", 16, 16, Color4B(10, 200, 10, 255));
    {
        std::ofstream broken(path("broken.png"));
        broken << "not a picture";
    }
    CountingDecode counter;
    // The lambda refers to counter instead of passing it by value: its mutex makes it uncopyable,
    // and the test reads the counts afterwards.
    ImageQueue queue(
        3, [&](const std::string& p) { return counter(p); }, SDL_FreeSurface);
    for (const char* f : {"a.png", "b.jpg", "missing.png", "broken.png", "a.png"})
        queue.prefetch(path(f));

    struct Expect {
        const char* file;
        int w, h;  // 0: no pixels
    } expected[] = {{"b.jpg", 16, 16}, {"a.png", 8, 4}, {"missing.png", 0, 0}, {"broken.png", 0, 0}};
    for (const Expect& e : expected) {
        // A junk non-null pointer, so that a null result proves take wrote to it and did not just
        // leave it alone.
        SDL_Surface* s = reinterpret_cast<SDL_Surface*>(1);
        ASSERT_TRUE(queue.take(path(e.file), s)) << e.file;
        if (e.w == 0) {
            EXPECT_EQ(s, nullptr) << e.file;
        } else {
            ASSERT_NE(s, nullptr) << e.file;
            EXPECT_EQ(s->w, e.w);
            EXPECT_EQ(s->h, e.h);
            SDL_FreeSurface(s);
        }
        EXPECT_FALSE(queue.take(path(e.file), s)) << e.file << " is handed over once";
    }
    SDL_Surface* s = nullptr;
    EXPECT_FALSE(queue.take(path("never.png"), s));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(counter.calls[path("a.png")], 1);  // queued twice, decoded once
}

TEST_F(DecodeQueueTest, AFileNoWorkerHasStartedIsDecodedByTheOneWhoNeedsIt) {
    // One worker, held inside the first file until the test lets it go.
    std::promise<void> inside, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<bool> first{true};
    std::thread::id worker, decodedNextOn;
    ImageQueue queue(
        1,
        [&](const std::string& p) -> SDL_Surface* {
            // exchange returns true to the first caller alone, so one decode is held and the later
            // ones run through, whichever thread they are on.
            if (first.exchange(false)) {
                worker = std::this_thread::get_id();
                inside.set_value();
                go.wait();
            }
            if (p == "next") decodedNextOn = std::this_thread::get_id();
            return SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
        },
        SDL_FreeSurface);
    queue.prefetch("slow");
    queue.prefetch("next");
    // The worker must be inside "slow" before anything is taken. Otherwise the decode of "next" on
    // this thread could be the first call and wait for a release that comes only further down.
    inside.get_future().wait();

    SDL_Surface* next = nullptr;
    ASSERT_TRUE(queue.take("next", next));  // returns while the worker is still held
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(decodedNextOn, std::this_thread::get_id());
    SDL_FreeSurface(next);

    // The pause gives take time to start waiting. If it loses that race it finds the surface
    // finished, and the checks hold just the same.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    SDL_Surface* slow = nullptr;
    ASSERT_TRUE(queue.take("slow", slow));  // waits for the worker
    opener.join();
    ASSERT_NE(slow, nullptr);
    EXPECT_NE(worker, std::this_thread::get_id());
    SDL_FreeSurface(slow);
}

TEST_F(DecodeQueueTest, GoingAwayWithWorkQueuedDecodingAndUntakenFreesEverything) {
    std::atomic<int> made{0};
    {
        ImageQueue queue(
            2,
            [&](const std::string&) {
                ++made;
                return SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
            },
            SDL_FreeSurface);
        for (int i = 0; i < 50; ++i)
            queue.prefetch("f" + std::to_string(i));
        SDL_Surface* s = nullptr;
        ASSERT_TRUE(queue.take("f0", s));
        SDL_FreeSurface(s);
    }  // the leak checker of the sanitizer build sees what was not freed
    // How many of the 50 files were decoded depends on timing; only "f0", which was taken, is
    // certain.
    EXPECT_GE(made.load(), 1);
}

}  // namespace
}  // namespace engine
