// The summary table of bench/run.sh, printed by `frame-bench --table DIR`
// from the files the script leaves in DIR (table.cpp lists them).
#pragma once

#include <string>

// 0 when the table was printed, 1 when a file it needs is missing or unreadable.
int printTable(const std::string& folder);
