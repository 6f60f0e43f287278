// A process to debug: two pages of a known pattern at an address below 4 GiB, the address
// written to the file named by its argument, then waiting, deaf to SIGTERM.
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::signal(SIGTERM, SIG_IGN);
    const long page = sysconf(_SC_PAGESIZE);
    void* hint = reinterpret_cast<void*>(std::uintptr_t(0x30000000));
    void* pages = mmap(hint, std::size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED || std::uintptr_t(pages) + std::uintptr_t(2 * page) > 0xFFFFFFFFu)
        return 3;
    auto* bytes = static_cast<unsigned char*>(pages);
    for (long i = 0; i < 2 * page; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 4;
    std::fprintf(out, "%lx\n", static_cast<unsigned long>(std::uintptr_t(pages)));
    std::fclose(out);
    for (;;)
        pause();
}
