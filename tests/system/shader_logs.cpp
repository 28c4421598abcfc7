/*
 * Builds a shader pair on the current OpenGL context, records what the driver says at each step,
 * and turns that record into either the report to expect or a text that another process can read
 * back. A result starts in buildShaderPair, which runs both compiles and the link even when an
 * earlier one fails. firstFailure then picks the step that counts, and expectedReport formats that
 * step alone. For transport, serialize and parse must handle the steps in the same order, vertex,
 * fragment, link, since the text carries no step names.
 */
#include "shader_logs.h"

#include <GL/glew.h>

#include <cstring>
#include <vector>

#include "messages.h"

namespace {

// The log length the driver reports counts the terminating zero; what is
// printed stops at the first zero byte, as puts does.
std::string upToZero(const std::vector<char>& buffer)
{
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

StepResult compile(GLenum type, const std::string& source)
{
    const GLuint shader = glCreateShader(type);
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0, length = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    StepResult result;
    result.ok = status != 0;
    if (length > 0) {
        // The extra byte stays zero whatever the driver writes, so upToZero finds an end inside
        // the buffer. A reported length of 1 is just the terminator and gives an empty log.
        std::vector<char> buffer(size_t(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, buffer.data());
        result.log = upToZero(buffer);
    }
    return result;
}

// The byte count in front lets a log hold line ends of its own: a failed step with the log "bad\n"
// becomes "0 4\nbad\n".
void appendStep(std::string* text, const StepResult& step)
{
    *text += (step.ok ? "1 " : "0 ") + std::to_string(step.log.size()) + "\n" + step.log;
}

// Reads one step starting at *at and moves *at past its log, ready for the next call. On failure
// neither *at nor *step has changed.
bool readStep(const std::string& text, size_t* at, StepResult* step)
{
    const size_t lineEnd = text.find('\n', *at);
    // The shortest header is "1 0\n", with its line end 3 bytes after the start; this also keeps
    // the two fixed characters read below inside the line.
    if (lineEnd == std::string::npos || lineEnd < *at + 3)
        return false;
    const char ok = text[*at];
    if ((ok != '0' && ok != '1') || text[*at + 1] != ' ')
        return false;
    size_t length = 0;
    for (size_t i = *at + 2; i < lineEnd; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        length = length * 10 + size_t(text[i] - '0');
    }
    // Refuses a log that was cut short. lineEnd is a valid index, so the subtraction cannot wrap
    // below zero.
    if (text.size() - (lineEnd + 1) < length)
        return false;
    step->ok = ok == '1';
    step->log = text.substr(lineEnd + 1, length);
    *at = lineEnd + 1 + length;
    return true;
}

}  // namespace

ShaderPairResult buildShaderPair(const std::string& vertexSource, const std::string& fragmentSource)
{
    ShaderPairResult result;
    result.vertex = compile(GL_VERTEX_SHADER, vertexSource);
    result.fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);

    // The link is judged from its own fresh shaders: the objects above are
    // only for the compile logs.
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const GLchar* vertexText = vertexSource.c_str();
    const GLchar* fragmentText = fragmentSource.c_str();
    glShaderSource(vertex, 1, &vertexText, nullptr);
    glShaderSource(fragment, 1, &fragmentText, nullptr);
    glCompileShader(vertex);
    glCompileShader(fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint status = 0, length = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    result.link.ok = status != 0;
    if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, buffer.data());
        result.link.log = upToZero(buffer);
    }
    return result;
}

// The order matters because a shader that did not compile makes the link fail too; testing the
// link first would hide the cause.
FailingStep firstFailure(const ShaderPairResult& result)
{
    if (!result.vertex.ok)
        return FailingStep::vertex;
    if (!result.fragment.ok)
        return FailingStep::fragment;
    if (!result.link.ok)
        return FailingStep::link;
    return FailingStep::none;
}

std::string expectedReport(const ShaderPairResult& result)
{
    const auto report = [](const char* firstLine, const StepResult& step) {
        // The line end is added even when the log already ends with one.
        return std::string(firstLine) + (step.log.empty() ? "" : step.log + "\n");
    };
    switch (firstFailure(result)) {
    case FailingStep::vertex:
        return report(compileFailedLine, result.vertex);
    case FailingStep::fragment:
        return report(compileFailedLine, result.fragment);
    case FailingStep::link:
        return report(linkFailedLine, result.link);
    case FailingStep::none:
        break;
    }
    return "";
}

std::string serialize(const ShaderPairResult& result)
{
    std::string text;
    appendStep(&text, result.vertex);
    appendStep(&text, result.fragment);
    appendStep(&text, result.link);
    return text;
}

bool parse(const std::string& text, ShaderPairResult* result)
{
    size_t at = 0;
    // Bytes left over after the third step make the text invalid. When a later step is refused,
    // the earlier ones have already been stored in *result.
    return readStep(text, &at, &result->vertex) && readStep(text, &at, &result->fragment) &&
           readStep(text, &at, &result->link) && at == text.size();
}

const char* stepName(FailingStep step)
{
    switch (step) {
    case FailingStep::vertex:
        return "vertex compile";
    case FailingStep::fragment:
        return "fragment compile";
    case FailingStep::link:
        return "link";
    case FailingStep::none:
        break;
    }
    return "nothing";
}
