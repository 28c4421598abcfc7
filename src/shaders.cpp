// Shader program set-up: read both sources whole, compile, link, install,
// and bind the two samplers to their texture units. The desktop builds once:
// every failure ends the process with status 1 after its message. The
// building and the report are separate steps so that the web page can
// build a student's pair again and again, report a failure the same way,
// and keep drawing with the program it has. The driver's info log is
// printed exactly as the driver gives it.
#include "shaders.h"

#include <cstdio>
#include <cstdlib>

#include "files.h"

GLuint shaderVert = 0;
GLuint shaderFrag = 0;
GLuint shaderProg = 0;
GLint loc = 0;

namespace {

// A shader failure is a failed run: a calling script must see non-zero.
const int shaderFailureStatus = 1;

[[noreturn]] void failShaders(const char* message)
{
    puts(message);
    exit(shaderFailureStatus);
}

// A shader's parameter or the program's, by the name each has for it.
GLint parameterOf(GLuint object, bool isShader, GLenum shaderParameter, GLenum programParameter)
{
    GLint value = 0;
    if (isShader)
        glGetShaderiv(object, shaderParameter, &value);
    else
        glGetProgramiv(object, programParameter, &value);
    return value;
}

// Prints the log that the driver reports for `object`. A length of 0 means
// there is no log, and a log that cannot be buffered is left out: either way
// nothing past the first line is printed.
void printInfoLog(GLuint object, bool isShader)
{
    const GLint logLen = parameterOf(object, isShader, GL_INFO_LOG_LENGTH, GL_INFO_LOG_LENGTH);
    if (logLen <= 0)
        return;
    char* buff = static_cast<char*>(malloc(size_t(logLen)));
    if (!buff)
        return;
    buff[0] = '\0';
    if (isShader)
        glGetShaderInfoLog(object, logLen, nullptr, buff);
    else
        glGetProgramInfoLog(object, logLen, nullptr, buff);
    buff[logLen - 1] = '\0';
    puts(buff);
    free(buff);
}

// Whether `object` compiled (a shader) or linked (the program).
bool passedCheck(GLuint object, bool isShader)
{
    return parameterOf(object, isShader, GL_COMPILE_STATUS, GL_LINK_STATUS) != 0;
}

}  // namespace

char* loadTextFile(const char* fileName)
{
    long long length = 0;
    FILE* plik = openRegularFile(fileName, &length);
    if (!plik)
        return nullptr;
    const size_t fSize = size_t(length);
    char* buff = static_cast<char*>(malloc(fSize + 1));
    // A file that shrank since its length was taken reads short: the
    // compiler must never see bytes the file did not hold.
    if (buff && fread(buff, 1, fSize, plik) != fSize) {
        free(buff);
        buff = nullptr;
    }
    if (buff)
        buff[fSize] = '\0';
    fclose(plik);
    return buff;
}

GLuint buildShaderProgram(const char* vertSource, const char* fragSource, ShaderProgram* built)
{
    built->vert = glCreateShader(GL_VERTEX_SHADER);
    built->frag = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(built->vert, 1, &vertSource, nullptr);
    glShaderSource(built->frag, 1, &fragSource, nullptr);
    glCompileShader(built->vert);
    glCompileShader(built->frag);

    built->prog = glCreateProgram();
    glAttachShader(built->prog, built->vert);
    glAttachShader(built->prog, built->frag);
    glLinkProgram(built->prog);

    if (!passedCheck(built->vert, true))
        return built->vert;
    if (!passedCheck(built->frag, true))
        return built->frag;
    if (!passedCheck(built->prog, false))
        return built->prog;
    return 0;
}

void reportBuildFailure(GLuint failed, const ShaderProgram& built)
{
    const bool isShader = failed != built.prog;
    puts(isShader ? "GL_COMPILE_STATUS ERROR!" : "GL_LINK_STATUS ERROR!");
    printInfoLog(failed, isShader);
}

void deleteShaderProgram(const ShaderProgram& built)
{
    glDeleteProgram(built.prog);
    glDeleteShader(built.vert);
    glDeleteShader(built.frag);
}

void useShaderProgram(const ShaderProgram& built)
{
    shaderVert = built.vert;
    shaderFrag = built.frag;
    shaderProg = built.prog;
    glUseProgram(shaderProg);
    loc = glGetUniformLocation(shaderProg, "tex0");
    glUniform1i(loc, 0);
    loc = glGetUniformLocation(shaderProg, "bumpMap");
    glUniform1i(loc, 1);
}

void setupShaders(const char* fileVert, const char* fileFrag)
{
    char* strVert = loadTextFile(fileVert);
    if (!strVert)
        failShaders("** Błąd ładowania pliku *.vert");
    char* strFrag = loadTextFile(fileFrag);
    if (!strFrag) {
        free(strVert);
        failShaders("** Błąd ładowania pliku *.frag");
    }

    ShaderProgram built;
    const GLuint failed = buildShaderProgram(strVert, strFrag, &built);
    free(strVert);
    free(strFrag);
    if (failed) {
        reportBuildFailure(failed, built);
        exit(shaderFailureStatus);
    }
    useShaderProgram(built);
}
