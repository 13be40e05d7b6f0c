// The bunnymark's twin in plain OpenGL ES 3, without the engine: the same bunnies moved the same
// way, drawn with the GPU work the engine does for them. The same texture (32 x 32, premultiplied,
// no mip maps, linear and clamped), the same vertex layout (eight floats per vertex: position,
// colour, texture coordinates; the program reads position and texture coordinates), one draw of
// indexed quads blended as premultiplied colours into an RGBA8 framebuffer of the stage's size,
// presented by copying it upside down into the window and swapping. One frame is input, the
// motion, the upload, the draw and the present, followed by glFinish.
//
//   bench_bunnymark_gl [--sprites N] [--frames N] [--warmup N]
//
// Prints the same line as bench_bunnymark, without allocations.
#include "Bunnies.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace bunnymark;

// Attribute locations 0 and 2 match the two glVertexAttribPointer calls below; location 1, the
// colour floats of each vertex, is left unread, so only position and texture coordinates reach the
// GPU.
const char* kVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 position;
layout(location = 2) in vec2 texCoords;
uniform mat4 projection;
out vec2 uv;
void main() {
    uv = texCoords;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// The texel is written unchanged, already premultiplied, which the GL_ONE, GL_ONE_MINUS_SRC_ALPHA
// blend below relies on.
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D bunny;
in vec2 uv;
out vec4 color;
void main() {
    color = texture(bunny, uv);
}
)";

// Exits with status 1, so setup and driver failures can be told apart from parseOptions' usage
// failures, which exit with 2.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_bunnymark_gl: %s\n", why.c_str());
    std::exit(1);
}

// Returns a compiled shader object; on a failed compile the info log, cut to at most 1023
// characters by the zeroed buffer, is printed and the program exits.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fail(std::string("shader: ") + log);
    }
    return shader;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv, "bench_bunnymark_gl");
    // Headless unless told otherwise, as every benchmark.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail(std::string("no video: ") + SDL_GetError());
    // Asks for an OpenGL ES 3.0 context with 8-bit colour and no depth or stencil, since all
    // drawing goes to the renderbuffer made below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("bunnymark (OpenGL ES)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStageWidth,
                         kStageHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) fail(std::string("no window: ") + SDL_GetError());
    if (!SDL_GL_CreateContext(window)) fail(std::string("no OpenGL ES 3 context: ") + SDL_GetError());
    // A swap interval of 0 keeps SDL_GL_SwapWindow from waiting for the display, so frames follow
    // each other at once.
    SDL_GL_SetSwapInterval(0);
    int windowWidth = 0;
    int windowHeight = 0;
    // With SDL_WINDOW_ALLOW_HIGHDPI the drawable can be larger than the window; the present uses
    // this height to put the stage's top row at the top.
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);

    // The back buffer.
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The colour buffer has the stage's size, 640 x 1136, whatever size the window's drawable has.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kStageWidth, kStageHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) fail("the program does not link");
    glUseProgram(program);
    // The sampler reads texture unit 0, the unit glActiveTexture selects before the texture is
    // bound.
    glUniform1i(glGetUniformLocation(program, "bunny"), 0);
    // Stage points to clip space, the top row first in the framebuffer (the present turns it).
    const float projection[16] = {
        2.0f / kStageWidth, 0, 0, 0, 0, 2.0f / kStageHeight, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    // Column-major with no transpose: x' = 2x/640 - 1 and y' = 2y/1136 - 1, so stage point (0, 0)
    // maps to (-1, -1), framebuffer row 0, and (320, 568) maps to the centre.
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);

    // The texture: premultiplied ARGB words become RGBA bytes.
    std::vector<std::uint32_t> argb = bunnyPixels();
    std::vector<std::uint8_t> rgba;
    // Each 0xAARRGGBB word becomes the bytes R, G, B, A; 0x80404040, for example, gives 0x40 0x40
    // 0x40 0x80.
    for (std::uint32_t p : argb) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Immutable storage with one level; together with GL_TEXTURE_MAX_LEVEL 0 and a non-mipmap
    // minification filter, the texture is complete without mip maps.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kTextureSize, kTextureSize);
    // A row is 32 pixels of 4 bytes, 128 bytes, a multiple of 4, so this alignment adds no padding
    // between rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTextureSize, kTextureSize, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Vertices and the two triangles of every quad: 0 1 2 and 1 3 2.
    const int sprites = options.sprites;
    constexpr int kFloatsPerVertex = 8;
    // Every float starts at 1.0; the frame rewrites only floats 0, 1, 6 and 7 of each vertex, so
    // the colour floats 2 to 5 stay 1.
    std::vector<float> vertices(static_cast<std::size_t>(sprites) * 4 * kFloatsPerVertex, 1.0f);
    std::vector<std::uint16_t> indices;
    for (int q = 0; q < sprites; ++q) {
        // 16-bit indices suffice because parseOptions caps sprites at 16383: the last quad's last
        // vertex is 16382 * 4 + 3 = 65531, below 65536.
        auto v = static_cast<std::uint16_t>(q * 4);
        indices.insert(indices.end(), {v, static_cast<std::uint16_t>(v + 1),
                                       static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 1),
                                       static_cast<std::uint16_t>(v + 3), static_cast<std::uint16_t>(v + 2)});
    }
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // Storage only; the contents arrive with glBufferSubData in every frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);
    // The stride is 8 floats, 32 bytes; texture coordinates start at float 6, byte offset 24.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kFloatsPerVertex * 4, nullptr);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kFloatsPerVertex * 4,
                          reinterpret_cast<const void*>(6 * 4));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    // This element buffer binding is recorded in the vertex array bound above, which the draw
    // uses.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                 GL_STATIC_DRAW);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The background's red, green and blue bytes are pulled out of the packed word and scaled to 0
    // to 1 for glClearColor.
    const float red = ((kBackground >> 16) & 0xff) / 255.0f;
    const float green = ((kBackground >> 8) & 0xff) / 255.0f;
    const float blue = (kBackground & 0xff) / 255.0f;

    // Bunnies seeds its generator with 7, so this program and the engine's move every bunny the
    // same way.
    Bunnies bunnies(sprites);
    bool quit = false;
    auto frame = [&] {
        SDL_Event event;
        // Drains every pending event; quit, once set by SDL_QUIT, stays set and ends the warm-up
        // and measured loops early.
        while (SDL_PollEvent(&event))
            quit = quit || event.type == SDL_QUIT;

        bunnies.step();
        float* out = vertices.data();
        // Corners go top left, top right, bottom left, bottom right, so vertices 0 1 2 and 1 3 2
        // form the quad; a bunny at (10, 20) spans x 10 to 36 and y 20 to 57.
        for (const Bunny& b : bunnies.all()) {
            const float left = static_cast<float>(b.x);
            const float top = static_cast<float>(b.y);
            const float right = static_cast<float>(b.x + kBunnyWidth);
            const float bottom = static_cast<float>(b.y + kBunnyHeight);
            const float corners[4][4] = {
                {left, top, 0, 0}, {right, top, 1, 0}, {left, bottom, 0, 1}, {right, bottom, 1, 1}};
            for (const auto& corner : corners) {
                out[0] = corner[0];
                out[1] = corner[1];
                out[6] = corner[2];
                out[7] = corner[3];
                out += kFloatsPerVertex;
            }
        }
        // The whole vertex buffer is uploaded each frame, as its size never changes.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                        vertices.data());

        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kStageWidth, kStageHeight);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Six indices per quad: 1000 sprites draw 6000 indices in one call.
        glDrawElements(GL_TRIANGLES, sprites * 6, GL_UNSIGNED_SHORT, nullptr);

        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The destination rows run from windowHeight down to windowHeight - 1136, flipping the
        // image so framebuffer row 0, the stage's top, lands at the window's top, unscaled.
        glBlitFramebuffer(0, 0, kStageWidth, kStageHeight, 0, windowHeight, kStageWidth,
                          windowHeight - kStageHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
        // glFinish waits for the GPU, so the driver's work falls inside the frame's time.
        glFinish();
    };

    for (int i = 0; i < options.warmup && !quit; ++i)
        frame();
    FrameTimes times(options.frames);
    // If quit ends the loop early, FrameTimes holds fewer than options.frames entries and its
    // medians cover only those.
    for (int i = 0; i < options.frames && !quit; ++i) {
        times.begin();
        frame();
        times.end();
    }
    // Checked once after all frames, so one check covers the whole run.
    if (glGetError() != GL_NO_ERROR) fail("the driver reported an error");
    times.print("opengl", options);
    return 0;
}
