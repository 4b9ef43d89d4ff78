// A headless OpenGL context for tests: Mesa's surfaceless EGL platform, a
// desktop GL compatibility context (immediate mode works), made current with
// no surface, drawing into an offscreen framebuffer object of a given size.
//
//   EglContext gl(64, 64);
//   ASSERT_TRUE(gl.ok()) << gl.error();
//   ... draw ...
//   EglContext::Rgba p = gl.pixel(10, 20);
//
// Only one EglContext should be alive at a time.  The EGL display is opened
// once and kept for the life of the process.
#ifndef WLZ_TEST_EGLCONTEXT_H
#define WLZ_TEST_EGLCONTEXT_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class EglContext {
public:
  using Rgba = std::array<std::uint8_t, 4>;

  // Makes the context and its framebuffer and leaves both current and bound,
  // with the viewport covering the whole buffer.  On failure ok() is false
  // and error() says which step failed; nothing is left behind.
  EglContext(int width, int height);
  ~EglContext();
  EglContext(const EglContext &) = delete;
  EglContext &operator=(const EglContext &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Clears colour and depth to the given colour (components 0..1).
  void clear(float r, float g, float b, float a = 1.0f) const;

  // The whole buffer as RGBA bytes, rows from the bottom up (GL's order).
  std::vector<std::uint8_t> read_pixels() const;
  // One pixel, (0, 0) at the bottom left.  Out-of-range asks give all zeros.
  Rgba pixel(int x, int y) const;
  // How many pixels in the buffer are within tol of the colour, per channel.
  int count_pixels(const Rgba &colour, int tol = 8) const;

private:
  void fail(const std::string &what);
  void release();

  int width_ = 0;
  int height_ = 0;
  bool ok_ = false;
  std::string error_;
  void *display_ = nullptr;  // EGLDisplay
  void *context_ = nullptr;  // EGLContext
  unsigned fbo_ = 0, colour_rb_ = 0, depth_rb_ = 0;
};

// True when two colours agree within tol in every channel.
bool rgba_near(const EglContext::Rgba &a, const EglContext::Rgba &b, int tol = 8);

#endif
