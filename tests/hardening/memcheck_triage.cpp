/*
 * Turns memcheck's XML into plain structs by matching trimmed lines instead of using an XML
 * parser, so it relies on each element standing on a line of its own. The parser fills a report
 * with errors, each holding stacks of frames from the innermost outwards. The remaining functions
 * judge or print one such error without changing it; they share no state and need no order among
 * themselves. Blame rests on skipping runtime frames by file name until the first other frame.
 */
#include "memcheck_triage.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

std::string unescape(std::string text)
{
    // "&amp;" must come last: "&amp;lt;" then ends as "&lt;", whereas decoding it first would go
    // on to yield "<".
    const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    for (const auto& entity : entities) {
        const std::string name = entity.first;
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
            text.replace(at, name.size(), 1, entity.second);
    }
    return text;
}

// The text of <tag>...</tag> when `line` is exactly that element.
bool element(const std::string& line, const char* tag, std::string* text)
{
    const std::string open = std::string("<") + tag + ">";
    const std::string close = std::string("</") + tag + ">";
    // The length test must precede the second compare: on "<fn>" alone, 4 - 5 would wrap and
    // compare would throw.
    if (line.compare(0, open.size(), open) != 0 || line.size() < open.size() + close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0)
        return false;
    *text = unescape(line.substr(open.size(), line.size() - open.size() - close.size()));
    return true;
}

std::string trimmed(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool isRuntime(const std::string& obj)
{
    // An empty path gives an empty name that matches no prefix, so a frame of unknown origin is
    // not taken for runtime.
    const std::string name = std::filesystem::path(obj).filename().string();
    for (const char* prefix : {"vgpreload_", "libc.so", "ld-linux", "libstdc++.so", "libgcc_s.so", "libm.so"}) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

bool sameFile(const std::string& x, const std::string& y)
{
    // With an error code, a path that no longer exists compares as different instead of throwing.
    std::error_code error;
    return x == y || std::filesystem::equivalent(x, y, error);
}

} // namespace

MemcheckReport parseMemcheckXml(const std::string& xml)
{
    MemcheckReport report;
    std::istringstream lines(xml);
    std::string line, text;
    MemcheckError error;
    bool inError = false;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line == "<error>") {
            error = MemcheckError{};
            inError = true;
        } else if (line == "</error>") {
            report.errors.push_back(error);
            inError = false;
        } else if (line == "</valgrindoutput>") {
            report.complete = true;
        } else if (!inError) {
            continue;
        } else if (element(line, "kind", &text)) {
            error.kind = text;
        } else if (element(line, "what", &text) || (error.what.empty() && element(line, "text", &text))) {
            // A "text" element only fills in while no description is set; a "what" element
            // replaces whatever is there.
            error.what = text;
        } else if (line == "<stack>") {
            error.stacks.emplace_back();
        } else if (line == "<frame>" && !error.stacks.empty()) {
            error.stacks.back().emplace_back();
        } else if (!error.stacks.empty() && !error.stacks.back().empty()) {
            // Fetched afresh for each line, because adding a frame or stack can move the earlier
            // ones.
            MemcheckFrame& frame = error.stacks.back().back();
            if (element(line, "obj", &text))
                frame.obj = text;
            else if (element(line, "fn", &text))
                frame.fn = text;
            else if (element(line, "file", &text))
                frame.file = text;
            else if (element(line, "line", &text))
                frame.line = std::atoi(text.c_str());
        }
    }
    return report;
}

bool countsAsDefect(const MemcheckError& error)
{
    // "Leak_PossiblyLost" has the prefix at 0 and is rejected; "InvalidRead" lacks it and counts.
    return error.kind.rfind("Leak_", 0) != 0 || error.kind == "Leak_DefinitelyLost";
}

bool attributedTo(const MemcheckError& error, const std::string& executable)
{
    for (const auto& stack : error.stacks) {
        for (const MemcheckFrame& frame : stack) {
            if (isRuntime(frame.obj))
                continue;
            if (!frame.obj.empty() && sameFile(frame.obj, executable))
                return true;
            // One frame settles each stack: with malloc called by the driver called by the viewer,
            // the driver's frame ends the search here, and the next stack is tried.
            break;
        }
    }
    return false;
}

std::string blamedFile(const MemcheckError& error)
{
    // Only the first stack is read, so the result can differ from the file that made attributedTo
    // return true through a later stack.
    if (error.stacks.empty())
        return "";
    for (const MemcheckFrame& frame : error.stacks.front()) {
        if (!isRuntime(frame.obj))
            return frame.obj;
    }
    return "";
}

std::string describe(const MemcheckError& error)
{
    std::string text = error.kind + ": " + error.what + "\n";
    for (size_t s = 0; s < error.stacks.size(); ++s) {
        text += s == 0 ? "" : "  --\n";
        for (const MemcheckFrame& frame : error.stacks[s]) {
            // A frame reads "draw (main.cpp:12)"; without a source file the object path stands
            // there, with no line number.
            text += "  " + (frame.fn.empty() ? "???" : frame.fn) + " (";
            text += frame.file.empty() ? frame.obj : frame.file + ":" + std::to_string(frame.line);
            text += ")\n";
        }
    }
    return text;
}
