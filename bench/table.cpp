// frame-bench --table DIR: the summary table of bench/run.sh. The script
// measures and leaves its figures in DIR; this only lays them out:
//   frames-400, frames-800   frame-bench's output at those window sizes
//   start-warm, start-off    frame-bench's output for start-up, with Mesa's
//                            shader cache warm and switched off
//   counts                   valgrind's figures, one "key value" a line;
//                            absent when valgrind did not run:
//     instructions.SIZE.PROGRAM   instructions per frame at SIZE x SIZE
//     start.PROGRAM               instructions from exec to the first swap
//     own.*, phase.*              the viewer's own code per frame and its
//                                 start-up by phase (keys: ownCode, phases)
// The columns are frame-bench's programs in its order, the first being the
// floor; a cell holds the figure and, in brackets, its ratio to the floor's.
// The last column is the last program (the viewer) over the one frame-bench
// was told to compare against (the baseline), "-" where there was none.
// Time ratios are frame-bench's medians of the ratios within each
// repetition; instruction ratios are exact.
#include "table.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// One frame-bench output: its programs in order and each one's summary line.
struct Run {
    std::vector<std::string> programs;
    std::map<std::string, std::vector<std::string>> summary;
    std::string against;
};

// The summary line's columns after the name: for start-up ms, frames/s and
// CPU ms per frame in turn the median, then its ratio to the first program's
// and its ratio to the --against one's.
enum Column { startupMs = 0, framesPerSecond = 3, cpuMsPerFrame = 6 };
const int toFirst = 1;
const int toAgainst = 2;

using Counts = std::map<std::string, std::string>;

// The viewer's own code per frame (callgrind, inclusive or its own
// instructions as run.sh counts them): key, label.
const std::pair<const char*, const char*> ownCode[] = {
    {"own.tangents", "CalcTangentVector, 6 calls"},
    {"own.draw", "rysujSzescian, its own instructions"},
    {"own.draw-calls", "rysujSzescian with the GL calls it makes"},
    {"own.display", "display(), its own instructions"},
};
// The viewer's start-up to the first swap, by the calls it spends it in.
const std::pair<const char*, const char*> phases[] = {
    {"phase.glutInit", "glutInit"},
    {"phase.glutCreateWindow", "glutCreateWindow"},
    {"phase.glewInit", "glewInit"},
    {"phase.setupShaders", "setupShaders"},
    {"phase.setupTexture", "setupTexture"},
    {"phase.setupScene", "setupScene"},
    {"phase.reshape", "reshape(int, int): the first frame"},
};

struct Table {
    std::vector<std::string> programs;  // the columns; the first is the floor
    std::string viewer;                 // the last program
    std::string against;                // empty without a baseline
};

struct Cell {
    std::string value;
    std::string ratio;
};

bool readRun(const std::string& path, Run& run)
{
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "frame-bench: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "summary") {
            run.programs.push_back(name);
            std::vector<std::string>& columns = run.summary[name];
            for (std::string word; words >> word;)
                columns.push_back(word);
        } else if (kind == "against") {
            run.against = name;
        }
    }
    if (run.programs.empty())
        fprintf(stderr, "frame-bench: no summary line in %s\n", path.c_str());
    return !run.programs.empty();
}

Counts readCounts(const std::string& path)
{
    Counts counts;
    std::ifstream in(path);
    std::string key, value;
    while (in >> key >> value)
        counts[key] = value;
    return counts;
}

// "" for a figure the file does not have.
std::string field(const Run& run, const std::string& program, int column)
{
    const auto found = run.summary.find(program);
    return found != run.summary.end() && column < int(found->second.size()) ? found->second[size_t(column)] : "";
}

std::string lookup(const Counts& counts, const std::string& key)
{
    const auto found = counts.find(key);
    return found == counts.end() ? "" : found->second;
}

// a / b to two places; "" when either is missing or b is 0.
std::string ratio(const std::string& a, const std::string& b)
{
    const double divisor = atof(b.c_str());
    if (a.empty() || divisor == 0)
        return "";
    char text[32];
    snprintf(text, sizeof text, "%.2f", atof(a.c_str()) / divisor);
    return text;
}

std::string text(const Cell& cell)
{
    if (cell.value.empty())
        return "-";
    return cell.ratio.empty() ? cell.value : cell.value + " (" + cell.ratio + ")";
}

void printRow(const std::string& figure, const std::vector<Cell>& cells, const std::string& last)
{
    printf("%-34s %12s", figure.c_str(), text(cells[0]).c_str());
    for (size_t i = 1; i < cells.size(); ++i)
        printf(" %20s", text(cells[i]).c_str());
    printf(" %14s\n", last.empty() ? "-" : last.c_str());
}

void printHeader(const Table& table)
{
    const std::string last = table.against.empty() ? "none, nothing to compare against"
                                                   : table.viewer + "'s figure over " + table.against + "'s";
    printf("each cell: the figure (its ratio to the %s's); last column: %s\n", table.programs[0].c_str(), last.c_str());
    printf("%-34s %12s", "figure", table.programs[0].c_str());
    for (size_t i = 1; i < table.programs.size(); ++i)
        printf(" %20s", table.programs[i].c_str());
    printf(" %14s\n", table.against.empty() ? "-" : ("x " + table.against).c_str());
}

// A figure timed by frame-bench, with the ratios it took within each run.
void timedRow(const Table& table, const std::string& figure, const Run& run, Column column)
{
    std::vector<Cell> cells;
    for (const std::string& program : table.programs) {
        const bool floor = program == table.programs[0];
        cells.push_back({field(run, program, column), floor ? "" : field(run, program, column + toFirst)});
    }
    printRow(figure, cells, table.against.empty() ? "" : field(run, table.viewer, column + toAgainst));
}

// Frame time at 800 x 800 over frame time at 400 x 400, for four times the
// pixels: the frame rates the other way round.
void scalingRow(const Table& table, const Run& small, const Run& large)
{
    std::vector<Cell> cells;
    for (const std::string& program : table.programs)
        cells.push_back({ratio(field(small, program, framesPerSecond), field(large, program, framesPerSecond)), ""});
    printRow("frame time 800 / 400 (4 x pixels)", cells, "");
}

// An instruction count per program under PREFIX, with exact ratios.
void countedRow(const Table& table, const std::string& figure, const Counts& counts, const std::string& prefix)
{
    const auto count = [&](const std::string& program) { return lookup(counts, prefix + program); };
    std::vector<Cell> cells;
    for (const std::string& program : table.programs) {
        const bool floor = program == table.programs[0];
        cells.push_back({count(program), floor ? "" : ratio(count(program), count(table.programs[0]))});
    }
    printRow(figure, cells, table.against.empty() ? "" : ratio(count(table.viewer), count(table.against)));
}

// The window sizes whose instructions per frame were counted.
std::set<int> countedSizes(const Counts& counts)
{
    const std::string prefix = "instructions.";
    std::set<int> sizes;
    for (const auto& entry : counts)
        if (entry.first.compare(0, prefix.size(), prefix) == 0)
            sizes.insert(atoi(entry.first.c_str() + prefix.size()));
    return sizes;
}

void printShare(const std::string& label, double value, double whole, int decimals)
{
    printf("%-44s %14.0f %9.*f %%\n", label.c_str(), value, decimals, 100 * value / whole);
}

void printOwnCode(const Counts& counts)
{
    const double whole = atof(lookup(counts, "own.whole").c_str());
    printf("\nour own code per frame (callgrind, 400x400, instructions; share of the whole frame)\n");
    for (const auto& part : ownCode)
        printShare(part.second, atof(lookup(counts, part.first).c_str()), whole, 3);
    printShare("whole process, all threads", whole, whole, 3);
}

void printPhases(const Counts& counts)
{
    const double whole = atof(lookup(counts, "phase.whole").c_str());
    double rest = whole;
    printf("\nviewer start-up to the first swap by phase (callgrind, shader cache off, instructions, inclusive)\n");
    for (const auto& phase : phases) {
        const double value = atof(lookup(counts, phase.first).c_str());
        printShare(phase.second, value, whole, 1);
        rest -= value;
    }
    printShare("the rest: loader, main's own code, threads", rest, whole, 1);
    printf("%-44s %14.0f\n", "whole process, all threads", whole);
}

}  // namespace

int printTable(const std::string& folder)
{
    Run small, large, warm, cold;
    if (!readRun(folder + "/frames-400", small) || !readRun(folder + "/frames-800", large) ||
        !readRun(folder + "/start-warm", warm) || !readRun(folder + "/start-off", cold))
        return 1;
    const Counts counts = readCounts(folder + "/counts");
    const Table table{small.programs, small.programs.back(), small.against};

    printHeader(table);
    timedRow(table, "frames/s, 400x400", small, framesPerSecond);
    timedRow(table, "CPU ms/frame, all threads, 400x400", small, cpuMsPerFrame);
    timedRow(table, "frames/s, 800x800", large, framesPerSecond);
    timedRow(table, "CPU ms/frame, all threads, 800x800", large, cpuMsPerFrame);
    scalingRow(table, small, large);
    timedRow(table, "start-up ms, shader cache warm", warm, startupMs);
    timedRow(table, "start-up ms, shader cache off", cold, startupMs);
    if (counts.empty())
        return 0;
    for (const int size : countedSizes(counts)) {
        const std::string side = std::to_string(size);
        countedRow(table, "instructions/frame, " + side + "x" + side, counts, "instructions." + side + ".");
    }
    countedRow(table, "start-up instructions, cache off", counts, "start.");
    printOwnCode(counts);
    printPhases(counts);
    return 0;
}
