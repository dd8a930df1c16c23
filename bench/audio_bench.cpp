// The mix limiter's cost per mixer callback (1024 stereo frames, 23 ms of sound), on loud material so the
// gain works on every frame. It runs on the audio thread, which must finish well inside the 23 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio_limiter.h"

namespace {

void BM_LimiterCallback(benchmark::State& state) {
    engine::SoftLimiter limiter;
    std::vector<float> loud(2 * 1024 * 64);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = static_cast<float>(1.6 * std::sin(static_cast<double>(i / 2) * 0.07));
    std::vector<float> buffer(2 * 1024);
    size_t at = 0;
    for (auto _ : state) {
        std::copy(loud.begin() + static_cast<long>(at), loud.begin() + static_cast<long>(at + buffer.size()),
                  buffer.begin());
        at = (at + buffer.size()) % loud.size();
        limiter.process(buffer.data(), 1024);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1024, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LimiterCallback);

}  // namespace
