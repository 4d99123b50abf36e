// plcasm: .pasm text -> boot file (and optionally image, symbol file, task
// list and I/O description).
#include "plcvm/asm/Assembler.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

bool writeFile(const char* path, const plc::isa::Bytes& b)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return bool(f);
}

int usage()
{
    std::fprintf(stderr, "usage: plcasm in.pasm -o DEFAULT.PRG [--image x.img] [--sdb DOWNLOAD.SDB] "
                         "[--tasks t.bin] [--iodesc i.bin]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* in = nullptr;
    const char *out = nullptr, *image = nullptr, *sdb = nullptr, *tasks = nullptr, *iodesc = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char** slot = nullptr;
        if (!std::strcmp(argv[i], "-o"))
            slot = &out;
        else if (!std::strcmp(argv[i], "--image"))
            slot = &image;
        else if (!std::strcmp(argv[i], "--sdb"))
            slot = &sdb;
        else if (!std::strcmp(argv[i], "--tasks"))
            slot = &tasks;
        else if (!std::strcmp(argv[i], "--iodesc"))
            slot = &iodesc;
        if (slot) {
            if (++i >= argc)
                return usage();
            *slot = argv[i];
        } else if (!in && argv[i][0] != '-') {
            in = argv[i];
        } else {
            return usage();
        }
    }
    if (!in || !out)
        return usage();
    plc::pasm::ImageBuilder b;
    std::string err;
    if (!plc::pasm::assembleFile(in, b, &err)) {
        std::fprintf(stderr, "%s: %s\n", in, err.c_str());
        return 1;
    }
    plc::pasm::ImageBuilder::Output o;
    if (!b.build(o, &err)) {
        std::fprintf(stderr, "%s: %s\n", in, err.c_str());
        return 1;
    }
    bool ok = writeFile(out, o.bootFile);
    if (image)
        ok = writeFile(image, o.image) && ok;
    if (sdb)
        ok = writeFile(sdb, o.symbolFile) && ok;
    if (tasks)
        ok = writeFile(tasks, o.taskList) && ok;
    if (iodesc)
        ok = writeFile(iodesc, o.ioDescription) && ok;
    if (!ok) {
        std::fprintf(stderr, "plcasm: cannot write the output\n");
        return 1;
    }
    return 0;
}
