/*
 * Checks a renderer's name against the prefix that the environment asks for, and can fetch that
 * name from a forked child. The child sends it back through a pipe, so the caller's process never
 * gets a context.
 */
#include "expected_renderer.h"

#include <GL/glew.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "gl_context.h"
#include "process.h"

std::string rendererMismatch(const std::string& renderer)
{
    const char* expected = std::getenv("EMBOSS_EXPECT_RENDERER");
    if (!expected || !*expected)
        return "";
    // Mesa's strings begin with the driver's name: "softpipe", "llvmpipe
    // (LLVM ...)", "zink (llvmpipe ...)". A substring would take zink for
    // llvmpipe.
    if (renderer.compare(0, std::strlen(expected), expected) == 0)
        return "";
    return "drawing with \"" + renderer + "\", not with the " + expected +
           " that EMBOSS_EXPECT_RENDERER asks for (is it installed? tools/install-deps.sh --test)";
}

std::string rendererOfAChildProcess()
{
    const Outcome outcome = runInChild(
        [](int reportFd) {
            createGlContext("renderer");
            // glGetString can return null; nothing is written then, and the empty report makes the
            // parent throw.
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            if (renderer && write(reportFd, renderer, std::strlen(renderer)) < 0)
                throw std::runtime_error("cannot report the renderer");
        },
        guard::openGlChild);
    // A child that was killed, on time-out or by a signal, has no exit status; one whose body
    // threw ends with bodyThrewStatus.
    if (!outcome.exited || outcome.status != bodyReturnedStatus || outcome.report.empty())
        throw std::runtime_error("no OpenGL context in a child process: " + describe(outcome));
    return outcome.report;
}
