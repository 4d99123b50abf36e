// Writes the seed corpus of the declaration fuzz target into
// <folder>/declaration (seed_<n> files):
//     decl_fuzz_seeds declparser/fuzz/corpus
#include "FuzzDecl.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "declaration";
    std::filesystem::create_directories(dir);
    const std::vector<std::string> seeds = declfuzz::seeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seed_%03zu", i);
        std::ofstream(dir / name, std::ios::binary) << seeds[i];
    }
    std::printf("declaration: %zu seeds\n", seeds.size());
    return 0;
}
