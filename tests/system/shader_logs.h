// What the driver says about a shader pair: each compile status and log and
// the link status and log, as reported for fresh objects built from the
// same source texts. The viewer's failure report is the first line of the
// first failing step followed by that step's log, so a test can tell the
// exact bytes to expect without writing down a driver's wording.
#pragma once

#include <string>

struct StepResult {
    bool ok = false;
    std::string log;  // up to its terminating zero; empty when there is none
};

struct ShaderPairResult {
    StepResult vertex;
    StepResult fragment;
    StepResult link;
};

enum class FailingStep { none, vertex, fragment, link };

// Needs a current context with OpenGL 2.0 entry points (GLEW initialised).
// Each source is handed over as one zero-terminated string.
ShaderPairResult buildShaderPair(const std::string& vertexSource, const std::string& fragmentSource);

// The step whose failure the viewer reports: the vertex compile, then the
// fragment compile, then the link.
FailingStep firstFailure(const ShaderPairResult& result);

// The bytes the viewer writes for the first failure: the step's first line
// and, when the driver has a log, the log and a line end; "" for none.
std::string expectedReport(const ShaderPairResult& result);

// A byte-exact text form, to carry a result across a pipe or a process.
std::string serialize(const ShaderPairResult& result);
bool parse(const std::string& text, ShaderPairResult* result);

const char* stepName(FailingStep step);
