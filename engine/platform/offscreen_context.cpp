/*
 * Builds a hidden SDL window with a GL 3.3 core context and redirects drawing into a framebuffer
 * object made of two renderbuffers, so the image size is independent of the window. Creation
 * stores each resource in the object as soon as it exists, which lets the destructor undo a
 * half-finished setup. Drawing, resizing and reading back all depend on Bind making this context
 * and framebuffer current. Pixels come back bottom row first from GL and are flipped before they
 * are handed out or encoded as a PNG.
 */
#include "engine/platform/offscreen_context.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"

namespace engine::platform {

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<OffscreenContext> {
        if (error) *error = why;
        return nullptr;
    };
    // Rejected before SDL is touched, so there is nothing to undo.
    if (width <= 0 || height <= 0) return fail("invalid size");
    // The offscreen driver renders through EGL and needs no display server.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("SDL video init failed: ") + SDL_GetError());
    // Owned from here on, so every later failure can simply return and let the destructor clean
    // up.
    std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window =
        SDL_CreateWindow("derby-offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The destructor quits the video subsystem only when m_window is set, so this path must
    // balance the init itself.
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("no GL window: ") + SDL_GetError());
    }
    ctx->m_window = window;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        const std::string why = std::string("no GL 3.3 core context: ") + SDL_GetError();
        return fail(why);  // the destructor releases the window and the subsystem
    }
    ctx->m_context = gl;
    SDL_GL_MakeCurrent(window, gl);
    // epoxy_gl_version needs a current context and returns ten times the major version plus the
    // minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) return fail("GL version below 3.3");
    // MakeTarget sizes its storage from these members, so they are set before the call.
    ctx->m_width = width;
    ctx->m_height = height;
    std::string why;
    if (!ctx->MakeTarget(&why)) return fail(why);
    ctx->Bind();
    return ctx;
}

// The context is made current first because the delete calls act on whichever context is current.
// GL objects go before their context, and the context before its window. SDL counts subsystem
// inits, so the quit releases only this object's share.
OffscreenContext::~OffscreenContext() {
    if (m_context) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context));
        if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
        if (m_color) glDeleteRenderbuffers(1, &m_color);
        if (m_depth) glDeleteRenderbuffers(1, &m_depth);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
    if (m_window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// The GL names are generated once and reused; a later call only gives them new storage of the
// current size, which discards the old image. The context must already be current. It leaves the
// framebuffer bound but does not set the viewport, so callers follow it with Bind.
bool OffscreenContext::MakeTarget(std::string* error) {
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(1, &m_color);
        glGenRenderbuffers(1, &m_depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_width, m_height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "offscreen framebuffer incomplete";
        return false;
    }
    return true;
}

void OffscreenContext::Bind() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context));
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_width, m_height);
}

bool OffscreenContext::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // MakeTarget issues GL calls at once, so another context must not be current here.
    Bind();
    m_width = width;
    m_height = height;
    std::string why;
    if (!MakeTarget(&why)) {
        Log::Error("[OffscreenContext] " + why);
        return false;
    }
    // Called again for the viewport, which still has the old size.
    Bind();
    return true;
}

std::vector<uint8_t> OffscreenContext::ReadPixels() {
    Bind();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    // With a larger alignment left by other code, GL could pad rows and write past the buffer: at
    // alignment 8, a width of 3 turns 12-byte rows into 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(m_width) * 4;
    // Row y lands at m_height - 1 - y, so in an image 3 rows high, row 0 moves to row 2.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(y) * row], row,
                    &topDown[static_cast<size_t>(m_height - 1 - y) * row]);
    return topDown;
}

// No flip is done here, so y = 0 is the bottom row, whereas ReadPixels puts the top row first.
std::array<uint8_t, 4> OffscreenContext::ReadPixel(int x, int y) {
    Bind();
    std::array<uint8_t, 4> px{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool OffscreenContext::SavePng(const std::string& path) {
    return WritePng(path, m_width, m_height, ReadPixels());
}

// Unlike the reading methods this does not call Bind, so it describes whichever context is
// current. A null answer from GL becomes an empty string.
std::string OffscreenContext::RendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("[Screenshot] Nothing to write to " + path);
        return false;
    }
    // Encoded in memory, then written and checked here: the encoder's own file writing ignores write
    // errors, so a full disk would still report success.
    std::vector<unsigned char> png;
    // The encoder may deliver its output in several pieces, so each one is appended.
    auto collect = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(context);
        bytes->insert(bytes->end(), static_cast<unsigned char*>(data),
                      static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(collect, &png, width, height, 4, rgba.data(), width * 4) || png.empty()) {
        Log::Error("[Screenshot] Could not encode " + path);
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Log::Error("[Screenshot] Could not write " + path + ": " + std::strerror(errno));
        return false;
    }
    // Small files may sit in the stdio buffer, so a full disk can show up only at fflush or
    // fclose. Both calls stand before the && so that they run even after an earlier failure, and
    // the file is closed either way.
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    ok = std::fflush(file) == 0 && ok;
    // Saved before fclose can overwrite it; if it is zero, the message falls back to the later
    // errno.
    const int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        Log::Error("[Screenshot] Could not write " + path + ": " + std::strerror(error ? error : errno));
        return false;
    }
    return true;
}

}  // namespace engine::platform
