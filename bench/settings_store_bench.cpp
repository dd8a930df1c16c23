// What a flush costs: the typed save store flushes after every write that changes a value, so this is the
// price of one changed setting on the storage device. Set HOOPSTREAK_BENCH_DIR to measure on a particular
// file system (the default temporary directory may be a RAM disk, where fsync costs nothing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/settings_store.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
  public:
    TempStore() {
        const char* dir = std::getenv("HOOPSTREAK_BENCH_DIR");
        fs::path base = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
        dir_ = base / ("settings_bench." + std::to_string(::getpid()));
        fs::create_directories(dir_);
        engine::setLogToStderr(false);
        store.open((dir_ / "settings.sqlite").string());
    }
    ~TempStore() {
        store.close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    engine::SettingsStore store;

  private:
    fs::path dir_;
};

// One changed integer, then a flush: the typed save store's write.
void BM_SetIntegerAndFlush(benchmark::State& state) {
    TempStore t;
    int32_t n = 0;
    for (auto _ : state) {
        t.store.setIntegerForKey("DKTypeIntegerPlayerDataShotTotal", ++n);
        t.store.flush();
    }
}
BENCHMARK(BM_SetIntegerAndFlush);

// The same write as the game makes it: handed to the writer thread, so the frame pays for the hand-over
// alone; the commits happen beside it, batches that wait together in one transaction.
void BM_SetIntegerAndFlushLater(benchmark::State& state) {
    TempStore t;
    int32_t n = 0;
    for (auto _ : state) {
        t.store.setIntegerForKey("DKTypeIntegerPlayerDataShotTotal", ++n);
        t.store.flushLater();
    }
    t.store.waitForWrites();
}
BENCHMARK(BM_SetIntegerAndFlushLater);

// Several sets collected into one flush, as the save initialiser writes its defaults.
void BM_TwentySetsAndOneFlush(benchmark::State& state) {
    TempStore t;
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        for (int i = 0; i < 20; ++i)
            t.store.setIntegerForKey("DKTypeIntegerKey_" + std::to_string(i), n);
        t.store.flush();
    }
}
BENCHMARK(BM_TwentySetsAndOneFlush);

// A set without a flush: what collecting into the open transaction costs.
void BM_SetWithoutFlush(benchmark::State& state) {
    TempStore t;
    int32_t n = 0;
    for (auto _ : state)
        t.store.setIntegerForKey("DKTypeIntegerPlayerDataShotTotal", ++n);
    t.store.flush();
}
BENCHMARK(BM_SetWithoutFlush);

// A read: the typed save store reads before every write to skip unchanged values.
void BM_GetInteger(benchmark::State& state) {
    TempStore t;
    t.store.setIntegerForKey("DKTypeIntegerPlayerDataShotTotal", 42);
    t.store.flush();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.store.getIntegerForKey("DKTypeIntegerPlayerDataShotTotal"));
}
BENCHMARK(BM_GetInteger);

}  // namespace
