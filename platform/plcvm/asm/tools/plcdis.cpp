// plcdis: lists an image, a boot file or a PVMO object.
#include "plcvm/asm/Disassembler.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plcdis image|bootfile|object\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "plcdis: cannot open %s\n", argv[1]);
        return 1;
    }
    plc::isa::Bytes data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string err;
    std::string text = plc::pasm::disassemble(data, &err);
    if (text.empty()) {
        std::fprintf(stderr, "plcdis: %s\n", err.c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}
