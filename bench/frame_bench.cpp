// frame-bench: runs GLUT programs, unchanged, under the frame-counting
// preload library, in turn, and prints their start-up time and frame rate.
//
//   frame-bench --preload LIB [--reps R] [--frames N] [--warmup W]
//               [--window WxH] [--timeout S] [--against NAME] NAME=PROGRAM...
//   frame-bench --table DIR
//
// Each program starts in its own folder (where the viewer finds its shaders
// and images) on the X display in DISPLAY. A repetition runs every program
// once, in alternating order, so slow drift of the machine touches all of
// them alike; ratios are taken within a repetition, against the first
// program and against the one named by --against (by default the first too),
// and the medians over the repetitions are printed. Start-up is exec to the
// end of the first buffer swap; frames/s counts swaps W+1..N, and so does
// the CPU time per frame, which adds up every thread of the process.
// Exit status 0 only when every run ended by the library after N frames.
//
// --table DIR runs nothing: it prints bench/run.sh's summary table from the
// outputs the script left in DIR (table.cpp says which).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "table.h"

namespace {

// Start-up split at the calls the preload library sees, in milliseconds.
enum Phase { loading, toolkit, window, glew, setup, firstFrame, phaseCount };
const char* const phaseNames[phaseCount] = {"loader", "glutInit", "window", "glewInit", "own set-up", "first frame"};

struct Program {
    std::string name;
    std::string path;
    std::vector<double> startupMs;
    std::vector<double> fps;
    std::vector<double> cpuMsPerFrame;
    std::vector<double> phases[phaseCount];
    int width = 0;
    int height = 0;
};

struct Options {
    std::string preload;
    int reps = 5;
    long frames = 300;
    long warmup = 50;
    std::string window;
    std::string against;
    int timeoutSeconds = 120;
};

long long nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// One run; false when the program did not end the way the library ends it.
bool runOnce(const Options& options, Program& program)
{
    char report[] = "/tmp/frame-bench-XXXXXX";
    const int reportFd = mkstemp(report);
    if (reportFd < 0) {
        perror("mkstemp");
        return false;
    }
    close(reportFd);

    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folderOf(program.path).c_str()) != 0)
            _exit(126);
        setenv("LD_PRELOAD", options.preload.c_str(), 1);
        setenv("EMBOSS_BENCH_FRAMES", std::to_string(options.frames).c_str(), 1);
        setenv("EMBOSS_BENCH_WARMUP", std::to_string(options.warmup).c_str(), 1);
        setenv("EMBOSS_BENCH_REPORT", report, 1);
        if (!options.window.empty())
            setenv("EMBOSS_BENCH_WINDOW", options.window.c_str(), 1);
        // The clock is read as late as it can be before exec, so start-up
        // counts the dynamic loader and everything after it.
        setenv("EMBOSS_BENCH_T0_NS", std::to_string(nowNs()).c_str(), 1);
        const std::string path = program.path;
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execv(path.c_str(), argv);
        _exit(127);
    }
    if (child < 0) {
        perror("fork");
        unlink(report);
        return false;
    }

    int status = 0;
    const long long deadline = nowNs() + options.timeoutSeconds * 1000000000LL;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (nowNs() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            fprintf(stderr, "frame-bench: %s timed out\n", program.name.c_str());
            unlink(report);
            return false;
        }
        usleep(2000);
    }

    long long t0 = 0, first = 0, warm = 0, last = 0, counted = 0;
    long long loaded = 0, toolkitDone = 0, windowDone = 0, glewDone = 0, mainLoop = 0, warmCpu = 0, lastCpu = 0;
    FILE* in = fopen(report, "r");
    const bool read = in && fscanf(in, "%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %d %d %lld %lld", &t0, &first,
                                   &warm, &last, &counted, &loaded, &toolkitDone, &windowDone, &glewDone, &mainLoop,
                                   &program.width, &program.height, &warmCpu, &lastCpu) == 14;
    if (in)
        fclose(in);
    unlink(report);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read || t0 == 0 || first < t0) {
        fprintf(stderr, "frame-bench: %s did not finish its %ld frames (status %d)\n", program.name.c_str(),
                options.frames, status);
        return false;
    }
    program.startupMs.push_back(double(first - t0) / 1e6);
    // A program that never calls glewInit (the floor) gets 0 for it, and its
    // own set-up runs from the window on.
    const long long beforeSetup = glewDone ? glewDone : windowDone;
    const long long marks[phaseCount + 1] = {t0, loaded, toolkitDone, windowDone, beforeSetup, mainLoop, first};
    for (int phase = 0; phase < phaseCount; ++phase)
        program.phases[phase].push_back(double(marks[phase + 1] - marks[phase]) / 1e6);
    if (counted > 0 && warm > 0 && last > warm) {
        program.fps.push_back(double(counted) / (double(last - warm) / 1e9));
        program.cpuMsPerFrame.push_back(double(lastCpu - warmCpu) / 1e6 / double(counted));
    }
    return true;
}

void usage(const char* self)
{
    fprintf(stderr,
            "usage: %s --preload LIB [--reps R] [--frames N] [--warmup W] [--window WxH] [--timeout S] "
            "[--against NAME] NAME=PROGRAM...\n"
            "       %s --table DIR\n",
            self, self);
}

// The options and programs on the command line; false for anything malformed.
bool parseArguments(int argc, char** argv, Options& options, std::vector<Program>& programs)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--preload" && hasValue)
            options.preload = argv[++i];
        else if (arg == "--reps" && hasValue)
            options.reps = atoi(argv[++i]);
        else if (arg == "--frames" && hasValue)
            options.frames = atol(argv[++i]);
        else if (arg == "--warmup" && hasValue)
            options.warmup = atol(argv[++i]);
        else if (arg == "--window" && hasValue)
            options.window = argv[++i];
        else if (arg == "--timeout" && hasValue)
            options.timeoutSeconds = atoi(argv[++i]);
        else if (arg == "--against" && hasValue)
            options.against = argv[++i];
        else if (arg.find('=') != std::string::npos && arg[0] != '-') {
            Program program;
            program.name = arg.substr(0, arg.find('='));
            program.path = arg.substr(arg.find('=') + 1);
            programs.push_back(program);
        } else
            return false;
    }
    return !options.preload.empty() && !programs.empty() && options.reps >= 1 && options.frames >= 1 &&
           options.warmup >= 0 && options.warmup < options.frames;
}

// Each program starts in its own folder, so relative paths would break.
bool makePathsAbsolute(Options& options, std::vector<Program>& programs)
{
    std::vector<std::string*> paths = {&options.preload};
    for (Program& program : programs)
        paths.push_back(&program.path);
    for (std::string* path : paths) {
        char* absolute = realpath(path->c_str(), nullptr);
        if (!absolute) {
            perror(path->c_str());
            return false;
        }
        *path = absolute;
        free(absolute);
    }
    return true;
}

// The program named by --against, the first one when none is named.
bool findAgainst(const Options& options, const std::vector<Program>& programs, size_t& against)
{
    against = 0;
    if (options.against.empty())
        return true;
    const auto named = std::find_if(programs.begin(), programs.end(),
                                    [&](const Program& program) { return program.name == options.against; });
    if (named == programs.end()) {
        fprintf(stderr, "frame-bench: --against %s names no program\n", options.against.c_str());
        return false;
    }
    against = size_t(named - programs.begin());
    return true;
}

// Per figure, per reference (the first program, then the --against one),
// per program: the ratios of each repetition.
enum Figure { startupFigure, fpsFigure, cpuFigure, figureCount };
struct Ratios {
    std::vector<std::vector<double>> of[figureCount][2];
};

// Every program once per repetition, in alternating order; false as soon as
// a run fails.
bool runRepetitions(const Options& options, std::vector<Program>& programs, size_t against, Ratios& ratios)
{
    for (auto& figure : ratios.of)
        for (auto& reference : figure)
            reference.resize(programs.size());
    const size_t references[2] = {0, against};
    for (int rep = 0; rep < options.reps; ++rep) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t index = rep % 2 ? programs.size() - 1 - k : k;
            if (!runOnce(options, programs[index]))
                return false;
        }
        for (size_t p = 0; p < programs.size(); ++p) {
            for (int r = 0; r < 2; ++r) {
                const Program& reference = programs[references[r]];
                ratios.of[startupFigure][r][p].push_back(programs[p].startupMs.back() / reference.startupMs.back());
                if (!programs[p].fps.empty() && !reference.fps.empty()) {
                    ratios.of[fpsFigure][r][p].push_back(programs[p].fps.back() / reference.fps.back());
                    ratios.of[cpuFigure][r][p].push_back(programs[p].cpuMsPerFrame.back() /
                                                         reference.cpuMsPerFrame.back());
                }
            }
        }
    }
    return true;
}

// A program's row: for start-up ms, frames/s and CPU ms per frame in turn
// the median and its two ratios, against the first program and against the
// --against one.
void printProgram(const char* format, const std::vector<Program>& programs, size_t p, const Ratios& ratios)
{
    const std::vector<double>* values[figureCount] = {&programs[p].startupMs, &programs[p].fps,
                                                      &programs[p].cpuMsPerFrame};
    std::array<double, 3 * figureCount> row{};
    for (int f = 0; f < figureCount; ++f) {
        row[3 * f] = median(*values[f]);
        row[3 * f + 1] = median(ratios.of[f][0][p]);
        row[3 * f + 2] = median(ratios.of[f][1][p]);
    }
    printf(format, programs[p].name.c_str(), row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8]);
}

void printPhases(const std::vector<Program>& programs)
{
    printf("start-up by phase, median ms:\n%-12s", "program");
    for (const char* phase : phaseNames)
        printf(" %12s", phase);
    printf("\n");
    for (const Program& program : programs) {
        printf("%-12s", program.name.c_str());
        for (const auto& phase : program.phases)
            printf(" %12.2f", median(phase));
        printf("\n");
    }
}

void printResults(const Options& options, const std::vector<Program>& programs, size_t against, const Ratios& ratios)
{
    printf("median of %d interleaved runs, %ld frames, per-frame figures over the last %ld%s%s; "
           "x %s: ratio to that program within each run\n",
           options.reps, options.frames, options.frames - options.warmup, options.window.empty() ? "" : ", window ",
           options.window.c_str(), programs[against].name.c_str());
    const std::string versus = ("x " + programs[against].name).substr(0, 11);
    printf("%-12s %11s %8s %11s %10s %8s %11s %12s %8s %11s\n", "program", "start-up ms", "x first", versus.c_str(),
           "frames/s", "x first", versus.c_str(), "CPU ms/frame", "x first", versus.c_str());
    for (size_t p = 0; p < programs.size(); ++p)
        printProgram("%-12s %11.1f %8.2f %11.2f %10.1f %8.3f %11.3f %12.3f %8.3f %11.3f\n", programs, p, ratios);
    printPhases(programs);

    // The same rows again, one line per program, and the program compared
    // against when one was named: what --table reads.
    for (size_t p = 0; p < programs.size(); ++p)
        printProgram("summary %s %.1f %.3f %.3f %.1f %.3f %.3f %.4f %.3f %.3f\n", programs, p, ratios);
    if (!options.against.empty())
        printf("against %s\n", options.against.c_str());
}

// A size the window did not get would make every figure a lie.
bool windowSizesRight(const Options& options, const std::vector<Program>& programs)
{
    bool right = true;
    for (const Program& program : programs) {
        printf("%s window: %dx%d\n", program.name.c_str(), program.width, program.height);
        int w = 0, h = 0;
        if (!options.window.empty() && sscanf(options.window.c_str(), "%dx%d", &w, &h) == 2 &&
            (w != program.width || h != program.height)) {
            fprintf(stderr, "frame-bench: %s drew %dx%d, not %s\n", program.name.c_str(), program.width, program.height,
                    options.window.c_str());
            right = false;
        }
    }
    return right;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--table") == 0)
        return printTable(argv[2]);
    Options options;
    std::vector<Program> programs;
    if (!parseArguments(argc, argv, options, programs)) {
        usage(argv[0]);
        return 2;
    }
    size_t against = 0;
    if (!makePathsAbsolute(options, programs) || !findAgainst(options, programs, against))
        return 2;
    Ratios ratios;
    if (!runRepetitions(options, programs, against, ratios))
        return 1;
    printResults(options, programs, against, ratios);
    return windowSizesRight(options, programs) ? 0 : 1;
}
