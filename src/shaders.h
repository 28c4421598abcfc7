// Building the emboss shader program from its two source files.
#pragma once

#include <GL/glew.h>

extern GLuint shaderVert;
extern GLuint shaderFrag;
extern GLuint shaderProg;

// Whole file as a zero-terminated malloc'ed string (bytes unchanged, line
// ends included), or null when it is not a readable regular file, reads
// short, or memory runs out. The caller frees it.
char* loadTextFile(const char* fileName);

// Returns only when `object` (a shader or the program) compiled or linked;
// otherwise prints the failure and the driver's log and exits with status 1.
void checkErrors(GLuint object);

// Compiles, links and installs the program from the two files and points the
// samplers "tex0" and "bumpMap" at units 0 and 1. Exits on any failure.
void setupShaders(const char* fileVert, const char* fileFrag);
