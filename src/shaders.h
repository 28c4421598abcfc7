// Building the emboss shader program from its two source files.
#pragma once

#include <GL/glew.h>

extern GLuint shaderVert;
extern GLuint shaderFrag;
extern GLuint shaderProg;

// A program and the two shaders it was linked from.
struct ShaderProgram {
    GLuint vert;
    GLuint frag;
    GLuint prog;
};

// Whole file as a zero-terminated malloc'ed string (bytes unchanged, line
// ends included), or null when it is not a readable regular file, reads
// short, or memory runs out. The caller frees it.
char* loadTextFile(const char* fileName);

// Compiles both sources and links them into a new program, which is not
// installed. Checks the vertex shader, the fragment shader, then the
// program, and returns the first object that failed its check, or 0 when
// all passed. `built` holds the new objects either way.
GLuint buildShaderProgram(const char* vertSource, const char* fragSource, ShaderProgram* built);

// Prints a failed build as the desktop reports it: "GL_COMPILE_STATUS
// ERROR!" or "GL_LINK_STATUS ERROR!" for `failed`, then the driver's log.
void reportBuildFailure(GLuint failed, const ShaderProgram& built);

void deleteShaderProgram(const ShaderProgram& built);

// Makes `built` the program in use (and in shaderVert, shaderFrag and
// shaderProg) and points its samplers "tex0" and "bumpMap" at units 0 and 1.
void useShaderProgram(const ShaderProgram& built);

// Compiles, links and installs the program from the two files and points the
// samplers "tex0" and "bumpMap" at units 0 and 1. On any failure prints it
// and exits with status 1.
void setupShaders(const char* fileVert, const char* fileFrag);
