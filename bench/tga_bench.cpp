// Reading a TGA image into memory: the viewer's LoadTGAImage beside the
// library a user would otherwise pick (stb_image) and beside a plain fread of
// the same file into a fresh buffer, the floor that any reader pays for the
// I/O and the first touch of the memory it hands back.
//
// All files are made at start in a scratch folder and read once, so every
// repetition reads from the page cache. Each image has its rows stored top to
// bottom (descriptor bit 5), the layout the shipped images use, so stb_image
// hands back exactly the bytes LoadTGAImage does; the program checks that
// before timing anything, so a faster reader cannot win by doing less.
//
// Options of its own (beside Google Benchmark's): --peak-memory also measures
// each reader's peak resident memory in a fresh process; --keep-files leaves
// the scratch folder behind. At the end a table of medians is printed:
// run with --benchmark_repetitions and --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Targa.h"

namespace {

struct Image {
    unsigned side;
    unsigned bits;
    std::string path;
    size_t fileBytes;
    size_t pixelBytes() const { return size_t(side) * side * (bits / 8); }
    std::string label() const
    {
        return std::to_string(side) + "x" + std::to_string(side) + "/" + std::to_string(bits) + "bit";
    }
};

// Pixels are noise rather than a constant so that nothing downstream (the
// page cache, a compressor in the file system) can make them cheaper to move.
bool writeImage(const Image& image)
{
    FILE* out = fopen(image.path.c_str(), "wb");
    if (!out)
        return false;
    // clang-format off: the header's 18 bytes, as the format lists them
    const unsigned char header[18] = {0,
                                      0,
                                      2,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      static_cast<unsigned char>(image.side & 0xff),
                                      static_cast<unsigned char>(image.side >> 8),
                                      static_cast<unsigned char>(image.side & 0xff),
                                      static_cast<unsigned char>(image.side >> 8),
                                      static_cast<unsigned char>(image.bits),
                                      static_cast<unsigned char>(image.bits == 32 ? 0x28 : 0x20)};
    // clang-format on
    std::vector<unsigned char> pixels(image.pixelBytes());
    uint64_t state = 0x9e3779b97f4a7c15ull ^ image.pixelBytes();
    for (unsigned char& byte : pixels) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<unsigned char>(state >> 24);
    }
    const bool ok = fwrite(header, 1, sizeof header, out) == sizeof header &&
                    fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return fclose(out) == 0 && ok;
}

long minorFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The three readers, each returning a malloc'ed buffer the caller frees.
unsigned char* readOurs(const Image& image)
{
    TARGAINFO info;
    return LoadTGAImage(image.path.c_str(), &info);
}

unsigned char* readStb(const Image& image)
{
    int w = 0, h = 0, channels = 0;
    return stbi_load(image.path.c_str(), &w, &h, &channels, 0);
}

// The I/O floor: the whole file, header included, in one fread into a buffer
// of its own, as fresh as the buffer a reader hands back.
unsigned char* readPlain(const Image& image)
{
    FILE* in = fopen(image.path.c_str(), "rb");
    if (!in)
        return nullptr;
    auto* buffer = static_cast<unsigned char*>(malloc(image.fileBytes));
    if (buffer && fread(buffer, 1, image.fileBytes, in) != image.fileBytes) {
        free(buffer);
        buffer = nullptr;
    }
    fclose(in);
    return buffer;
}

using Reader = unsigned char* (*)(const Image&);

struct Contender {
    const char* name;
    Reader read;
};

const Contender contenders[] = {
    {"LoadTGAImage", readOurs},
    {"stbi_load", readStb},
    {"fread", readPlain},
};

void runReader(benchmark::State& state, Reader reader, const Image& image)
{
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        unsigned char* pixels = reader(image);
        if (!pixels) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.fileBytes));
    state.counters["faults"] =
        benchmark::Counter(double(minorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

// A header that promises 65535 x 65535 pixels of 32 bits (16 GiB) on a file
// of 82 bytes: how soon the reader refuses it, which the unit tests only
// guard against hanging.
bool writeHugeHeader(const std::string& path)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 32, 0};
    const unsigned char pixels[64] = {};
    const bool ok = fwrite(header, 1, sizeof header, out) == sizeof header &&
                    fwrite(pixels, 1, sizeof pixels, out) == sizeof pixels;
    return fclose(out) == 0 && ok;
}

const char hugeHeaderName[] = "LoadTGAImage/refuses-65535x65535x32-on-82-bytes";

void runRefusal(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        TARGAINFO info;
        unsigned char* pixels = LoadTGAImage(path.c_str(), &info);
        if (pixels) {
            free(pixels);
            state.SkipWithError("the huge header was accepted");
            break;
        }
    }
}

// The same fread into one buffer that was touched before timing: what the
// floor costs without first-touch page faults, to show how much they weigh.
void runPrefaulted(benchmark::State& state, const Image& image)
{
    std::vector<unsigned char> buffer(image.fileBytes, 1);
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        FILE* in = fopen(image.path.c_str(), "rb");
        const size_t got = in ? fread(buffer.data(), 1, buffer.size(), in) : 0;
        if (in)
            fclose(in);
        if (got != buffer.size()) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.fileBytes));
    state.counters["faults"] =
        benchmark::Counter(double(minorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

// Peak resident memory a reader adds, measured in a process of its own that
// has allocated nothing yet: this program started again with --peak-child,
// which resets the high-water mark, takes the baseline, reads the file once
// and prints the growth in bytes.
long long readStatusKiB(const char* field)
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long value = -1;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0 && line[length] == ':')
            value = strtoll(line + length + 1, nullptr, 10);
    fclose(status);
    return value;
}

int peakChild(const char* readerName, const char* path, const char* pixelBytes)
{
    Image image{0, 0, path, size_t(strtoull(pixelBytes, nullptr, 10)) + 18};
    Reader reader = nullptr;
    for (const Contender& c : contenders)
        if (strcmp(c.name, readerName) == 0)
            reader = c.read;
    FILE* clear = fopen("/proc/self/clear_refs", "w");
    if (!reader || !clear || fputs("5", clear) < 0 || fclose(clear) != 0)
        return 1;
    const long long before = readStatusKiB("VmRSS");
    unsigned char* pixels = reader(image);
    const long long peak = readStatusKiB("VmHWM");
    if (!pixels || before < 0 || peak < 0)
        return 1;
    free(pixels);
    printf("%lld\n", (peak - before) * 1024);
    return 0;
}

long long peakBytes(const char* readerName, const Image& image)
{
    // The shell that popen starts would read /proc/self/exe as itself.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    self[length] = '\0';
    const std::string command = "'" + std::string(self) + "' --peak-child " + readerName + " '" + image.path + "' " +
                                std::to_string(image.pixelBytes());
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return -1;
    long long bytes = -1;
    if (fscanf(child, "%lld", &bytes) != 1)
        bytes = -1;
    return pclose(child) == 0 ? bytes : -1;
}

// Collects the median of every benchmark while the console shows them all.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Run> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run;
        ConsoleReporter::ReportRuns(runs);
    }
};

double secondsPerRead(const benchmark::BenchmarkReporter::Run& run)
{
    return run.real_accumulated_time / double(run.iterations);
}

std::string benchName(const char* reader, const Image& image)
{
    return std::string(reader) + "/" + image.label();
}

bool sameBuffers(const Image& image)
{
    unsigned char* ours = readOurs(image);
    unsigned char* theirs = readStb(image);
    const bool same = ours && theirs && memcmp(ours, theirs, image.pixelBytes()) == 0;
    free(ours);
    stbi_image_free(theirs);
    return same;
}

void printTable(const MedianCollector& collector, const std::vector<Image>& images, bool withPeak)
{
    printf("\nImage reading, medians of interleaved repetitions (MB/s = 1e6 bytes of file per second)\n");
    printf("%-16s %10s %10s %10s %10s %11s %11s %12s %10s\n", "image", "ours MB/s", "stb MB/s", "fread MB/s",
           "no-fault", "ours/stb", "ours/fread", "faults/read", "peak-px MiB");
    for (const Image& image : images) {
        const auto find = [&](const std::string& name) -> const benchmark::BenchmarkReporter::Run* {
            const auto it = collector.medians.find(name);
            return it == collector.medians.end() ? nullptr : &it->second;
        };
        const auto* ours = find(benchName("LoadTGAImage", image));
        const auto* stb = find(benchName("stbi_load", image));
        const auto* plain = find(benchName("fread", image));
        const auto* prefaulted = find(benchName("fread-prefaulted", image));
        if (!ours || !stb || !plain || !prefaulted)
            continue;
        const double mb = double(image.fileBytes) / 1e6;
        const auto faults = ours->counters.find("faults");
        char peak[32] = "-";
        if (withPeak) {
            const long long bytes = peakBytes("LoadTGAImage", image);
            snprintf(peak, sizeof peak, "%.2f", double(bytes - (long long)image.pixelBytes()) / 1048576.0);
        }
        printf("%-16s %10.0f %10.0f %10.0f %10.0f %10.2fx %10.2fx %12.0f %10s\n", image.label().c_str(),
               mb / secondsPerRead(*ours), mb / secondsPerRead(*stb), mb / secondsPerRead(*plain),
               mb / secondsPerRead(*prefaulted), secondsPerRead(*stb) / secondsPerRead(*ours),
               secondsPerRead(*plain) / secondsPerRead(*ours),
               faults == ours->counters.end() ? 0.0 : double(faults->second), peak);
    }
    const auto refusal = collector.medians.find(hugeHeaderName);
    if (refusal != collector.medians.end())
        printf("A 65535x65535/32bit header on an 82-byte file: refused in %.1f us\n",
               secondsPerRead(refusal->second) * 1e6);
    printf("ours/stb and ours/fread: throughput ratios (above 1: ours is faster). no-fault: fread\n"
           "into a buffer touched beforehand. peak-px: peak resident growth while LoadTGAImage runs,\n"
           "minus the pixel bytes, in a fresh process.\n");
    if (withPeak) {
        printf("\nPeak resident growth in MiB (fresh process, one read):\n%-16s", "image");
        for (const Contender& c : contenders)
            printf(" %14s", c.name);
        printf(" %14s\n", "pixel bytes");
        for (const Image& image : images) {
            printf("%-16s", image.label().c_str());
            for (const Contender& c : contenders)
                printf(" %14.2f", double(peakBytes(c.name, image)) / 1048576.0);
            printf(" %14.2f\n", double(image.pixelBytes()) / 1048576.0);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "--peak-child") == 0)
        return peakChild(argv[2], argv[3], argv[4]);
    bool withPeak = false, keepFiles = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--peak-memory") == 0)
            withPeak = true;
        else if (strcmp(argv[i], "--keep-files") == 0)
            keepFiles = true;
        else
            rest.push_back(argv[i]);
    }

    const char* tmp = getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tga-bench-XXXXXX";
    if (!mkdtemp(&folder[0])) {
        perror("mkdtemp");
        return 1;
    }

    std::vector<Image> images;
    for (unsigned side : {256u, 1024u, 4096u})
        for (unsigned bits : {24u, 32u}) {
            Image image{side, bits, folder + "/" + std::to_string(side) + "-" + std::to_string(bits) + ".tga", 0};
            image.fileBytes = 18 + image.pixelBytes();
            if (!writeImage(image)) {
                fprintf(stderr, "cannot write %s\n", image.path.c_str());
                return 1;
            }
            // Reading once puts the file in the page cache, and comparing
            // the two readers there proves the contest is fair.
            if (!sameBuffers(image)) {
                fprintf(stderr, "LoadTGAImage and stbi_load disagree on %s\n", image.path.c_str());
                return 1;
            }
            images.push_back(image);
        }

    for (const Image& image : images) {
        for (const Contender& c : contenders)
            benchmark::RegisterBenchmark(benchName(c.name, image).c_str(), runReader, c.read, image)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark(benchName("fread-prefaulted", image).c_str(), runPrefaulted, image)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }

    const std::string hugeHeader = folder + "/huge-header.tga";
    if (!writeHugeHeader(hugeHeader)) {
        fprintf(stderr, "cannot write %s\n", hugeHeader.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark(hugeHeaderName, runRefusal, hugeHeader)->Unit(benchmark::kMicrosecond)->UseRealTime();

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    MedianCollector collector;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&collector);
    printTable(collector, images, withPeak);

    if (!keepFiles) {
        for (const Image& image : images)
            remove(image.path.c_str());
        remove(hugeHeader.c_str());
        rmdir(folder.c_str());
    }
    return ran > 0 ? 0 : 1;
}
