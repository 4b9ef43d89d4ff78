/*
 * Builds a headless desktop-GL context step by step: a surfaceless Mesa display, its
 * initialisation, a config and a compatibility context made current with no surface, then an
 * offscreen framebuffer with RGBA8 colour and 24-bit depth renderbuffers. Each step that fails
 * calls fail(), which records the step and calls release() to undo whatever was already made, so
 * ok_ turns true only once every step has passed. The read methods use glReadPixels on that bound
 * framebuffer; count_pixels scans read_pixels() and compares each pixel with rgba_near.
 */
#include "EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The framebuffer-object entry points are not in the GL 1.x ABI, so they are
// looked up at run time.
struct FboFns {
  // Each pointer stays null until load() finds it; release() checks delete_framebuffers to tell
  // whether the deletions can be called.
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;

  // Looks up all nine entry points on every call and answers true only when none is null, so a
  // half-loaded set fails the constructor.
  bool load() {
    gen_framebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    delete_framebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
    bind_framebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    gen_renderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
    delete_renderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
    bind_renderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
    renderbuffer_storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
    framebuffer_renderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
    check_framebuffer_status =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
    return gen_framebuffers && delete_framebuffers && bind_framebuffer && gen_renderbuffers &&
           delete_renderbuffers && bind_renderbuffer && renderbuffer_storage && framebuffer_renderbuffer &&
           check_framebuffer_status;
  }
};

// One static set shared by every EglContext, so release() can use the pointers that the
// constructor loaded.
FboFns &fbo_fns() {
  static FboFns fns;
  return fns;
}

// eglGetError gives the error of the most recent EGL call on this thread and resets it, so this
// must run straight after the call that failed.
std::string egl_error_text() {
  char buf[32];
  std::snprintf(buf, sizeof buf, " (EGL error 0x%04x)", static_cast<unsigned>(eglGetError()));
  return buf;
}

}  // namespace

EglContext::EglContext(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) {
    fail("framebuffer size must be positive");
    return;
  }
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) {
    fail("eglGetPlatformDisplayEXT is not available" + egl_error_text());
    return;
  }
  // The surfaceless platform needs no window system, so the default display is enough.
  EGLDisplay dpy = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) {
    fail("no surfaceless Mesa EGL display" + egl_error_text());
    return;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) {
    fail("eglInitialize failed" + egl_error_text());
    return;
  }
  // Stored only once initialised; release() clears it without calling eglTerminate.
  display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    fail("desktop OpenGL is not available through EGL" + egl_error_text());
    return;
  }
  // No surface will ever be made, so any surface type will do.
  const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint n_configs = 0;
  if (!eglChooseConfig(dpy, config_attribs, &config, 1, &n_configs) || n_configs < 1) {
    fail("no EGL config for desktop OpenGL" + egl_error_text());
    return;
  }
  // A compatibility profile, so the fixed-function pipeline and immediate
  // mode are there.
  const EGLint context_attribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                    EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, context_attribs);
  // A driver that refuses the profile attribute gets a second try with its default attributes.
  if (ctx == EGL_NO_CONTEXT) ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, nullptr);
  if (ctx == EGL_NO_CONTEXT) {
    fail("eglCreateContext failed" + egl_error_text());
    return;
  }
  // Kept before eglMakeCurrent so that a failure there still destroys the context in release().
  context_ = ctx;
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    fail("eglMakeCurrent without a surface failed" + egl_error_text());
    return;
  }
  FboFns &f = fbo_fns();
  if (!f.load()) {
    fail("framebuffer-object entry points are missing");
    return;
  }
  // The framebuffer is left bound, so all later drawing and reading go to it; each renderbuffer is
  // width by height, e.g. 64 by 64 gives 16384 bytes of RGBA8 colour.
  f.gen_framebuffers(1, &fbo_);
  f.bind_framebuffer(GL_FRAMEBUFFER, fbo_);
  f.gen_renderbuffers(1, &colour_rb_);
  f.bind_renderbuffer(GL_RENDERBUFFER, colour_rb_);
  f.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_rb_);
  f.gen_renderbuffers(1, &depth_rb_);
  f.bind_renderbuffer(GL_RENDERBUFFER, depth_rb_);
  f.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
  const GLenum status = f.check_framebuffer_status(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "offscreen framebuffer incomplete (status 0x%04x)", status);
    fail(buf);
    return;
  }
  // Without a window there is no default buffer, so drawing and reading are pointed at the colour
  // attachment.
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glViewport(0, 0, width, height);
  ok_ = true;
}

EglContext::~EglContext() { release(); }

void EglContext::fail(const std::string &what) {
  error_ = "no headless OpenGL context: " + what;
  release();
}

// Runs from fail() part-way through construction and again from the destructor; the zeroed names
// and the null context_ make a second call do nothing to GL.
void EglContext::release() {
  EGLDisplay dpy = static_cast<EGLDisplay>(display_);
  if (context_) {
    FboFns &f = fbo_fns();
    if (f.delete_framebuffers) {
      f.bind_framebuffer(GL_FRAMEBUFFER, 0);
      if (fbo_) f.delete_framebuffers(1, &fbo_);
      if (colour_rb_) f.delete_renderbuffers(1, &colour_rb_);
      if (depth_rb_) f.delete_renderbuffers(1, &depth_rb_);
    }
    fbo_ = colour_rb_ = depth_rb_ = 0;
    // The context is unbound before it is destroyed, so no context is left current on this thread.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
    context_ = nullptr;
  }
  // The display stays initialised for the life of the process: terminating
  // it unloads Mesa's driver, and the driver's own small leaks then show up
  // under LeakSanitizer with no module name to suppress them by.
  display_ = nullptr;
  ok_ = false;
}

void EglContext::clear(float r, float g, float b, float a) const {
  glClearColor(r, g, b, a);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<std::uint8_t> EglContext::read_pixels() const {
  std::vector<std::uint8_t> out;
  if (!ok_) return out;
  // Width times height times 4 is computed in size_t, so the byte count cannot overflow int; when
  // ok_ is false an empty vector comes back.
  out.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u);
  // glFinish makes every queued draw complete before the pixels are read.
  glFinish();
  // A pack alignment of 1 keeps the rows tight, matching the size computed above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

EglContext::Rgba EglContext::pixel(int x, int y) const {
  Rgba p{0, 0, 0, 0};
  // A pixel outside 0..width-1 or 0..height-1, or any pixel when ok_ is false, stays all zeros.
  if (!ok_ || x < 0 || y < 0 || x >= width_ || y >= height_) return p;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  return p;
}

int EglContext::count_pixels(const Rgba &colour, int tol) const {
  const std::vector<std::uint8_t> px = read_pixels();
  int n = 0;
  // With an empty buffer, as when ok_ is false, the loop does not run and the count is 0.
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    const Rgba p{px[i], px[i + 1], px[i + 2], px[i + 3]};
    if (rgba_near(p, colour, tol)) ++n;
  }
  return n;
}

// The tolerance is inclusive: with tol 8 a channel of 200 matches 208 but not 209.
bool rgba_near(const EglContext::Rgba &a, const EglContext::Rgba &b, int tol) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > tol) return false;
  }
  return true;
}
