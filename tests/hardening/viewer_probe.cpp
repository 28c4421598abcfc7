/*
 * Reads the spin angle and the resident memory of another process through /proc and
 * process_vm_readv. The constructor parses the executable once to learn where `a` lies inside its
 * image. The first read that finds the mapping adds the load address to that offset and keeps the
 * sum, so later reads skip the search. An unusable file throws from the constructor, while a
 * process that is not ready or has gone only makes a read fail.
 */
#include "viewer_probe.h"

#include <elf.h>
#include <sys/uio.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

std::vector<char> wholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class T>
T at(const std::vector<char>& bytes, uint64_t offset)
{
    if (offset + sizeof(T) > bytes.size())
        throw std::runtime_error("truncated ELF file");
    T value;
    // Copied instead of cast, because a file offset need not be aligned for T.
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// st_value of the data symbol `name` minus the page-aligned address of the
// first loaded segment, which is where the file's offset-0 mapping starts.
uint64_t symbolOffset(const std::string& path, const char* name)
{
    const std::vector<char> elf = wholeFile(path);
    const auto header = at<Elf64_Ehdr>(elf, 0);
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error(path + " is not a 64-bit ELF file");

    uint64_t firstLoad = UINT64_MAX;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        const auto segment = at<Elf64_Phdr>(elf, header.e_phoff + uint64_t(i) * header.e_phentsize);
        // The mask rounds down to the segment's alignment, a power of two: with p_align 0x1000, an
        // address of 0x400040 becomes 0x400000.
        if (segment.p_type == PT_LOAD && segment.p_vaddr < firstLoad)
            firstLoad = segment.p_vaddr & ~uint64_t(segment.p_align - 1);
    }
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const auto section = at<Elf64_Shdr>(elf, header.e_shoff + uint64_t(i) * header.e_shentsize);
        // Only the full symbol table will do, so a stripped executable ends in the throw below.
        if (section.sh_type != SHT_SYMTAB)
            continue;
        // In a symbol table's header, sh_link is the index of the section holding its names.
        const auto strings = at<Elf64_Shdr>(elf, header.e_shoff + uint64_t(section.sh_link) * header.e_shentsize);
        for (uint64_t s = 0; s + sizeof(Elf64_Sym) <= section.sh_size; s += sizeof(Elf64_Sym)) {
            const auto symbol = at<Elf64_Sym>(elf, section.sh_offset + s);
            if (ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT || symbol.st_name >= strings.sh_size)
                continue;
            const char* symbolName = elf.data() + strings.sh_offset + symbol.st_name;
            // The size check keeps the later read of a float inside the symbol.
            if (strcmp(symbolName, name) == 0 && symbol.st_size >= sizeof(float))
                return symbol.st_value - firstLoad;
        }
    }
    throw std::runtime_error(std::string("no symbol ") + name + " in " + path);
}

// The kernel lists mapped files by absolute path with links resolved, so locate() can compare
// paths only in that form.
std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        throw std::runtime_error("cannot resolve " + path);
    return resolved;
}

}  // namespace

// executable_ is declared before symbolOffset_ and so is ready when the symbol lookup uses it.
SpinProbe::SpinProbe(pid_t pid, const std::string& executable)
    : pid_(pid), executable_(realPath(executable)), symbolOffset_(symbolOffset(executable_, "a"))
{
}

bool SpinProbe::locate()
{
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    std::string line;
    uint64_t lowest = UINT64_MAX;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        // Other segments of the same file have nonzero offsets; symbolOffset_ counts from the
        // mapping of offset 0.
        if (path != executable_ || std::strtoull(offset.c_str(), nullptr, 16) != 0)
            continue;
        // Parsing stops at the dash of "start-end", which leaves the start address.
        const uint64_t start = std::strtoull(range.c_str(), nullptr, 16);
        if (start < lowest)
            lowest = start;
    }
    if (lowest == UINT64_MAX)
        return false;
    address_ = lowest + symbolOffset_;
    return true;
}

bool SpinProbe::read(float* degrees)
{
    if (address_ == 0 && !locate())
        return false;
    iovec local{degrees, sizeof *degrees};
    iovec remote{reinterpret_cast<void*>(address_), sizeof *degrees};
    return process_vm_readv(pid_, &local, 1, &remote, 1, 0) == ssize_t(sizeof *degrees);
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // strtol skips the padding after the six-character label and stops before the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}
