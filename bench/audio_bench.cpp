// The mix limiter's cost per mixer callback (1024 stereo frames, 23 ms of sound): on material under its
// threshold (/0, most of a session) and on material loud enough that the gain works on every frame (/1). It
// runs on the audio thread, which must finish well inside the 23 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio_limiter.h"

namespace {

void BM_LimiterCallback(benchmark::State& state) {
    engine::SoftLimiter limiter;
    std::vector<float> tone(2 * 1024 * 64);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<float>((state.range(0) ? 1.6 : 0.5) * std::sin(static_cast<double>(i / 2) * 0.07));
    std::vector<float> buffer(2 * 1024);
    size_t at = 0;
    for (auto _ : state) {
        std::copy(tone.begin() + static_cast<long>(at), tone.begin() + static_cast<long>(at + buffer.size()),
                  buffer.begin());
        at = (at + buffer.size()) % tone.size();
        limiter.process(buffer.data(), 1024);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1024, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LimiterCallback)->Arg(0)->Arg(1);

}  // namespace
