// What the two file readers must make of any byte string, judged from the
// bytes alone. The fuzz targets abort on a non-empty verdict; the ordinary
// tests replay the seed corpus and every saved finding through the same
// judges, so a finding stays a test after the fuzzer has moved on.
#pragma once

#include <cstddef>
#include <cstdint>

// Each returns null when the reader behaved, otherwise a static text saying
// what it got wrong. `path` must name a regular file holding exactly
// data[0..size).
const char* judgeTgaReader(const char* path, const uint8_t* data, size_t size);
const char* judgeTextLoader(const char* path, const uint8_t* data, size_t size);
