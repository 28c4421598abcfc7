// Stand-in for the macOS SDK's <Availability.h>, which glew.h reads on Apple
// to tell iOS from macOS: on macOS it defines no __IPHONE_OS_VERSION_MIN_REQUIRED,
// and neither does this file.
