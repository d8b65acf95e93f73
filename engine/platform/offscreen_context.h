#pragma once
// A GL context without a visible window (SDL's offscreen video driver, which needs no X server) with a
// framebuffer object of the given size to draw into and read back. For tests, benchmarks and
// screenshots.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::platform {

class OffscreenContext {
public:
    // Null, with the reason in `error`, when no GL 3.3 context can be made here.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Makes the context current and binds the framebuffer with a full viewport.
    void Bind();
    bool Resize(int width, int height);
    // RGBA bytes, first row at the top.
    std::vector<uint8_t> ReadPixels();
    // One pixel, x from the left and y from the bottom (the engine's screen convention).
    std::array<uint8_t, 4> ReadPixel(int x, int y);
    bool SavePng(const std::string& path);
    // GL_RENDERER of the context (for logs).
    std::string RendererName() const;

private:
    OffscreenContext() = default;
    bool MakeTarget(std::string* error);
    void* m_window = nullptr;
    void* m_context = nullptr;
    unsigned m_fbo = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
};

// Writes RGBA bytes (first row at the top) as a PNG file; false with a log message on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine::platform
