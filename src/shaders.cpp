// Shader program set-up: read both sources whole, compile, link, install,
// and bind the two samplers to their texture units. There is no reload.
// Every failure here ends the process with status 1 after its message; the
// driver's info log is printed exactly as the driver gives it.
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

// Prints the log that the driver reports for `object`. A length of 0 means
// there is no log, and a log that cannot be buffered is left out: either way
// nothing past the first line is printed.
void printInfoLog(GLuint object, bool isShader)
{
    GLint logLen = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &logLen);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &logLen);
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

} // namespace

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

void checkErrors(GLuint object)
{
    // The program object is the one in shaderProg; anything else is a shader.
    const bool isShader = object != shaderProg;
    GLint res = 0;
    if (isShader)
        glGetShaderiv(object, GL_COMPILE_STATUS, &res);
    else
        glGetProgramiv(object, GL_LINK_STATUS, &res);
    if (res != 0)
        return;
    puts(isShader ? "GL_COMPILE_STATUS ERROR!" : "GL_LINK_STATUS ERROR!");
    printInfoLog(object, isShader);
    exit(shaderFailureStatus);
}

void setupShaders(const char* fileVert, const char* fileFrag)
{
    shaderVert = glCreateShader(GL_VERTEX_SHADER);
    shaderFrag = glCreateShader(GL_FRAGMENT_SHADER);

    char* strVert = loadTextFile(fileVert);
    if (!strVert)
        failShaders("** Błąd ładowania pliku *.vert");
    char* strFrag = loadTextFile(fileFrag);
    if (!strFrag) {
        free(strVert);
        failShaders("** Błąd ładowania pliku *.frag");
    }

    glShaderSource(shaderVert, 1, const_cast<const GLchar**>(&strVert), nullptr);
    glShaderSource(shaderFrag, 1, const_cast<const GLchar**>(&strFrag), nullptr);
    free(strVert);
    free(strFrag);
    glCompileShader(shaderVert);
    glCompileShader(shaderFrag);

    shaderProg = glCreateProgram();
    glAttachShader(shaderProg, shaderVert);
    glAttachShader(shaderProg, shaderFrag);
    glLinkProgram(shaderProg);
    glUseProgram(shaderProg);

    checkErrors(shaderVert);
    checkErrors(shaderFrag);
    checkErrors(shaderProg);

    loc = glGetUniformLocation(shaderProg, "tex0");
    glUniform1i(loc, 0);
    loc = glGetUniformLocation(shaderProg, "bumpMap");
    glUniform1i(loc, 1);
}
