// Cost of the stored-settings operations the game calls from frame and button callbacks. The store
// lives in a fresh folder under the system's temporary folder, so SetInt pays a real sync per
// write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

// Opens a store in a fresh folder for one benchmark and removes it afterwards.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = std::filesystem::temp_directory_path() / "lockhaul-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            Prefs::Open(folder_);
        }
        for (int i = 0; i < 100; ++i) {
            Prefs::SetInt("Key" + std::to_string(i), i);
        }
        Prefs::SetString("PlayerName", "A player name");
    }
    ~BenchStore() {
        Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

private:
    std::filesystem::path folder_;
};

void BM_GetIntHit(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Prefs::GetInt("Key42", 1));
    }
}
BENCHMARK(BM_GetIntHit);

void BM_GetIntMiss(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Prefs::GetInt("Absent", 1));
    }
}
BENCHMARK(BM_GetIntMiss);

void BM_GetStringHit(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Prefs::GetString("PlayerName", " "));
    }
}
BENCHMARK(BM_GetStringHit);

void BM_HasKey(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Prefs::HasKey("Key42"));
    }
}
BENCHMARK(BM_HasKey);

// Each call is its own transaction synced to disk before it returns.
void BM_SetIntDurable(benchmark::State& state) {
    BenchStore store;
    int value = 0;
    for (auto _ : state) {
        Prefs::SetInt("Key42", ++value);
    }
}
BENCHMARK(BM_SetIntDurable)->UseRealTime();

}  // namespace
}  // namespace lockhaul
