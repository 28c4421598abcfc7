// Preloaded into every process of the sanitized test run. The OpenGL
// loader unloads the driver before the process ends, and LeakSanitizer,
// which runs last, can then name neither the driver's functions nor its
// file for the blocks the driver still holds: "<unknown module>", which no
// suppression can match without matching everything. Keeping every library
// mapped until the end lets the reports, and so the suppressions, name the
// library that made each block.
extern "C" int dlclose(void*)
{
    return 0;
}
