// Runs a fuzz entry point without libFuzzer: over every seed file of the folder
// given, then over deterministic pseudo-random inputs and mutations of the seeds,
// so each parser's robustness is checked on every CTest run under any compiler.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> readSeeds(const char* dir)
{
    std::vector<std::vector<uint8_t>> seeds;
    std::error_code ec;
    if (dir == nullptr || !std::filesystem::is_directory(dir, ec))
        return seeds;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    const auto seeds = readSeeds(argc > 1 ? argv[1] : nullptr);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());

    std::mt19937 rng(20261215u);
    std::uniform_int_distribution<int> byte(0, 255);
    size_t runs = seeds.size();
    for (int i = 0; i < 3000; ++i, ++runs) {
        std::vector<uint8_t> input;
        if (!seeds.empty() && i % 2 == 0) {
            // A seed with a few bytes flipped, cut or repeated reaches deeper than pure noise.
            input = seeds[size_t(i / 2) % seeds.size()];
            const int edits = 1 + i % 8;
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const size_t at = size_t(rng()) % input.size();
                switch (rng() % 3) {
                case 0: input[at] = uint8_t(byte(rng)); break;
                case 1: input.resize(at); break;
                default: input.insert(input.begin() + long(at), input.begin(), input.begin() + long(at)); break;
                }
            }
        } else {
            input.resize(size_t(rng()) % 1024);
            for (auto& b : input)
                b = uint8_t(byte(rng));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("fuzz smoke: %zu inputs, no failure\n", runs);
    return 0;
}
