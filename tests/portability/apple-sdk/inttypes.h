// Stand-in for the C library's <inttypes.h>: glew.h wants only the exact-width
// types, which clang's own <stdint.h> provides.
#include <stdint.h>
