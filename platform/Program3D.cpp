/*
 * Turns uploaded shader bytecode into a GL program. upload decodes both programs, translates them
 * to GLSL and links them through a process-wide cache keyed by that GLSL text, so equal sources
 * share one driver program. A Program3D only points at its cached Linked entry; releaseNative and
 * dispose drop that pointer and leave the driver program alive. A failed compile or link deletes
 * the GL objects made so far and raises an Error that carries the driver's log.
 */
#include "platform/Program3D.h"

#include "platform/Error.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The string gets at least one byte so that it is writable even when the driver reports no
    // log. c_str() then cuts at the first NUL, dropping the terminator the driver wrote.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.c_str();
}

GLuint compile(GLenum type, const std::string& source, const char* kind) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = shaderLog(shader);
        glDeleteShader(shader);
        throw Error(std::string("Program3D.upload: the ") + kind + " program does not compile: " + log);
    }
    return shader;
}

} // namespace

Program3D::Program3D(Context3D* context) : Resource(context) {}

Program3D::~Program3D() {
    detach();
}

// The linked program stays in the cache: only this object lets go of it.
void Program3D::releaseNative() {
    mLinked = nullptr;
}

void Program3D::dispose() {
    // Without a context there is nothing to record or detach.
    if (!context()) return;
    context()->record("Program3D.dispose", static_cast<const Context3D::Resource*>(this));
    detach();
}

namespace {

Program3D::Linked* link(const GlslTranslator::Result& translation) {
    // Never destroyed, like the driver context the programs belong to.
    static auto* cache = new std::unordered_map<std::string, Program3D::Linked*>();
    // The NUL separator keeps two different splits of the same text from sharing one key.
    std::string key = translation.vertexSource + '\0' + translation.fragmentSource;
    auto found = cache->find(key);
    // A hit skips compilation entirely, even for a context the program has never been used with.
    if (found != cache->end()) return found->second;

    const char* call = "Program3D.upload";
    GLuint vs = compile(GL_VERTEX_SHADER, translation.vertexSource, "vertex");
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, translation.fragmentSource, "fragment");
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders may be deleted at once; GL frees them only when the program itself goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        throw Error(std::string(call) + ": the programs do not link: " + log.c_str());
    }
    glUseProgram(program);
    // Each sampler uniform fsN is bound to texture unit N once, at link time. A sampler the GLSL
    // does not use has location -1 and is skipped.
    for (int i = 0; i < GlslTranslator::kMaxSamplers; ++i) {
        std::string name = "fs" + std::to_string(i);
        GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0) glUniform1i(location, i);
    }
    // The locations of the vc and fc constant arrays are looked up once; either is -1 when its
    // stage has none.
    auto* entry = new Program3D::Linked{program, glGetUniformLocation(program, "vc"),
                                        glGetUniformLocation(program, "fc"), 0};
    cache->emplace(std::move(key), entry);
    return entry;
}

} // namespace

void Program3D::upload(const ByteArray& vertexProgram, const ByteArray& fragmentProgram) {
    const char* call = "Program3D.upload";
    // A disposed program has no context and cannot take an upload.
    if (!context()) throw Error(std::string(call) + ": the program was disposed");
    context()->checkAlive(call);
    ShaderBytecode::Program vertex;
    ShaderBytecode::Program fragment;
    try {
        vertex = ShaderBytecode::decode(vertexProgram, ShaderBytecode::ProgramType::Vertex);
    } catch (const Error& error) {
        throw Error(std::string(call) + ": vertex program: " + error.message());
    }
    try {
        fragment = ShaderBytecode::decode(fragmentProgram, ShaderBytecode::ProgramType::Fragment);
    } catch (const Error& error) {
        throw Error(std::string(call) + ": fragment program: " + error.message());
    }
    // Both programs are decoded and translated before the context is activated.
    GlslTranslator::Result translation = GlslTranslator::translate(vertex, fragment);
    context()->activate();
    // Only once the new one links does the old program go: a refused upload keeps the old.
    mLinked = link(translation);
    // The translation is stored only after a successful link, so it always describes mLinked.
    mTranslation = std::move(translation);
    context()->record(call, static_cast<const Context3D::Resource*>(this),
                      static_cast<int>(vertex.instructions.size()),
                      static_cast<int>(fragment.instructions.size()));
    // Driver errors are checked last, after the upload has been recorded.
    context()->checkDriver(call);
}

} // namespace platform
