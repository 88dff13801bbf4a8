// The game window's parts and their order: SDL video, a GL 3.3 core context, renderer and
// UI drawer (both need the context), sound (optional). Torn down in the reverse order.
#include "app/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <cerrno>
#include <stb_image_write.h>

#include "app/window_input.h"
#include "engine/audio/mixer_device.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/ui_draw.h"
#include "sdk/host/app_state.h"

namespace br {

// The bounds test comes before any indexing, so an empty image gives black for every coordinate.
std::array<int, 3> Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
  // Four bytes per pixel, rows from the top: in a 1280-wide image, x = 2 and y = 1 start at (1280
  // + 2) * 4 = 5128. The casts come before the product, so a large image does not overflow int.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// Everything open() creates, built up step by step. A null pointer or zero mask means that step
// was not reached, which lets the destructor clean up after an open() that failed halfway.
struct GameWindow::Parts {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::uint32_t subsystems = 0;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<UiDrawer> ui;
  UiPointers pointers;
  UiPointers::Id overlay_pointer = 0;  // the pointer whose press an overlay took
  // overlay_pointer means something only while this is true; its default 0 could also be a real
  // finger's id.
  bool overlay_held = false;
  DriveInput drive;
  std::unique_ptr<ClipLibrary> clips;
  std::unique_ptr<Mixer> mixer;
  AudioDevice audio;
  bool closed = false;
  bool screen_sleep = true;

  ~Parts() {
    audio.close();  // the audio thread stops before the mixer goes
    mixer.reset();
    // The drawer and the renderer free GL objects, which acts on the current context, so ours is
    // made current first; the context itself goes only after both.
    if (context) SDL_GL_MakeCurrent(window, context);
    ui.reset();
    renderer.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (subsystems) SDL_QuitSubSystem(subsystems);
  }
};

GameWindow::GameWindow(Runtime& runtime, WindowOptions options) : rt_(runtime), options_(std::move(options)) {}

// The world and the services hold plain pointers to overlays_, so they are cleared before that
// member dies. The comparison leaves another window's overlays registered, and skips the work when
// open() never got as far as registering. The runtime must outlive this object.
GameWindow::~GameWindow() {
  if (rt_.world().service<UiOverlays>() == &overlays_) {
    rt_.services().show_in(nullptr);
    rt_.world().set_service<UiOverlays>(nullptr);
  }
}

// Needs a booted runtime: services() dereferences a pointer that is filled only once the store is
// open. Each fatal failure resets parts_, after which the size queries give 0 and poll() gives
// false. Missing controllers or sound are only logged.
bool GameWindow::open(std::string& error) {
  parts_ = std::make_unique<Parts>();
  Parts& p = *parts_;
  // The software renderer frees and allocates megabytes of bins every frame; without this
  // the C library hands them back to the system and page-faults them in again each time.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Blocks of this size or more get a mapping of their own, which free() unmaps at once. At 32
  // MiB, an 8 MiB block comes from the heap instead and its pages can be reused in the next frame.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Fingers arrive as touch events of their own; mouse copies of them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    parts_.reset();
    return false;
  }
  // Records only what did start, because the destructor passes this mask to SDL_QuitSubSystem.
  p.subsystems = SDL_INIT_VIDEO;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    p.subsystems |= SDL_INIT_GAMECONTROLLER;
  else
    Log::info(std::string("no game controllers: ") + SDL_GetError());

  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // With high DPI allowed, the drawable can have more pixels than the window has units;
  // pointer_scale() makes up the difference for the mouse.
  std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  p.window = SDL_CreateWindow("busroute", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
  if (!p.window) {
    error = std::string("the window does not open: ") + SDL_GetError();
    parts_.reset();
    return false;
  }
  p.context = SDL_GL_CreateContext(p.window);
  // epoxy gives major * 10 + minor, so 3.3 is 33 and 4.6 is 46. It asks the current context, which
  // SDL_GL_CreateContext has just set.
  if (!p.context || epoxy_gl_version() < 33) {
    // The message is built before the reset, since the teardown calls SDL again and p.context is
    // gone afterwards.
    error = std::string("no OpenGL 3.3 core context: ") + (p.context ? "the driver offers less" : SDL_GetError());
    parts_.reset();
    return false;
  }
  // Benchmarks measure the frame, not the display's refresh.
  SDL_GL_SetSwapInterval(options_.bench_frames > 0 ? 0 : 1);

  p.renderer = std::make_unique<GlRenderer>();
  p.ui = std::make_unique<UiDrawer>();
  if (!p.renderer->init(error) || !p.ui->init(error)) {
    parts_.reset();
    return false;
  }

  p.clips = std::make_unique<ClipLibrary>(rt_.options().assets_dir / "audio");
  std::string why;
  if (p.audio.open(why)) {
    // The mixer is made for the rate the device really opened with, so it can only follow a
    // successful open. Without a device it stays null, and present() tests for that.
    p.mixer = std::make_unique<Mixer>(*p.clips, p.audio.rate());
    p.audio.play(*p.mixer);
  } else {
    Log::info(why + "; the game runs silent");
  }
  rt_.world().set_service<UiOverlays>(&overlays_);
  rt_.services().show_in(&overlays_);
  // The console's taps land on the window's size from the start, drawn or not.
  overlays_.paint(static_cast<float>(width()), static_cast<float>(height()));
  return true;
}

// Drawable pixels, not window units; 0 while no window is open.
int GameWindow::width() const {
  int w = 0, h = 0;
  if (parts_) SDL_GL_GetDrawableSize(parts_->window, &w, &h);
  return w;
}

int GameWindow::height() const {
  int w = 0, h = 0;
  if (parts_) SDL_GL_GetDrawableSize(parts_->window, &w, &h);
  return h;
}

// The static empty view gives callers a valid reference even before open() or after it failed.
const SceneView& GameWindow::last_view() const {
  static const SceneView none;
  return parts_ ? parts_->renderer->last_view() : none;
}

// Pixels per window unit: a 2560-pixel drawable on a 1280-unit window gives 2, so a click at x =
// 100 lands on pixel 200. A width of 0 falls back to 1 rather than dividing by zero.
float GameWindow::pointer_scale() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(parts_->window, &w, &h);
  return w > 0 ? static_cast<float>(width()) / static_cast<float>(w) : 1.0f;
}

// Empties the whole event queue before the held driving axes are applied, so several axis events
// in one frame end in a single write. Once closed is set, each later call returns false too.
bool GameWindow::poll() {
  if (!parts_) return false;
  Parts& p = *parts_;
  Input& input = rt_.world().input();
  // The notifier may be absent; the lambda below then drops the state change.
  auto* app_state = rt_.world().service<sdk::AppStateNotifier>();
  auto app = [&](sdk::AppState s) {
    if (app_state) app_state->set_state(s);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        p.closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          app(sdk::AppState::Background);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
          app(sdk::AppState::Foreground);
        break;
      case SDL_APP_DIDENTERBACKGROUND:
        app(sdk::AppState::Background);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        app(sdk::AppState::Foreground);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        pointer_event(e);
        break;
      default:
        p.drive.handle(e, input);
    }
  }
  p.drive.apply(input);
  // SDL is called only when the game's setting differs from the value seen last.
  if (const bool sleep = Platform::of(rt_.world()).screen_sleep(); sleep != p.screen_sleep) {
    p.screen_sleep = sleep;
    p.screen_sleep ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver();
  }
  return !p.closed;
}

// Brings mouse and finger events to one form, an id, a phase and a position in drawable pixels,
// then routes them. The pointer that an overlay took stays with the overlay until it is lifted;
// other presses go to the authored UI.
void GameWindow::pointer_event(const SDL_Event& e) {
  Parts& p = *parts_;
  Input& input = rt_.world().input();
  enum class Phase { Down, Up, Move } phase;
  UiPointers::Id id = UiPointers::kMouse;
  float x = 0, y = 0;
  if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) {
    phase = e.type == SDL_FINGERDOWN ? Phase::Down : e.type == SDL_FINGERUP ? Phase::Up : Phase::Move;
    // Clears the sign bit, so finger ids run from 0 upward.
    id = static_cast<UiPointers::Id>(e.tfinger.fingerId) & 0x7fffffffffffffff;
    // Finger positions come as fractions of the window: 0.25 on a 1280-pixel drawable is 320. That
    // is already in pixels, so pointer_scale() is not applied.
    x = e.tfinger.x * static_cast<float>(width());
    y = e.tfinger.y * static_cast<float>(height());
  } else {
    const bool motion = e.type == SDL_MOUSEMOTION;
    // Motion carries no single button, so only presses and releases are filtered to the left one.
    if (!motion && e.button.button != SDL_BUTTON_LEFT) return;
    if ((motion ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) return;
    phase = motion ? Phase::Move : e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up;
    const float k = pointer_scale();
    x = static_cast<float>(motion ? e.motion.x : e.button.x) * k;
    y = static_cast<float>(motion ? e.motion.y : e.button.y) * k;
  }
  input.pointer_x = x;
  input.pointer_y = y;
  // Laid out on demand, so moves of a pointer that holds nothing cost no layout, and each use sees
  // the world as it is by then.
  auto layout = [&] { return layout_ui(rt_.world(), static_cast<float>(width()), static_cast<float>(height())); };
  const bool overlay_owns = p.overlay_held && p.overlay_pointer == id;
  switch (phase) {
    case Phase::Down:
      input.pointer_down = true;
      // Overlays lie on top and get the first chance at a press. If they decline it, or already
      // hold another pointer, the UI below receives it.
      if (!p.overlay_held && overlays_.press(x, y)) {
        p.overlay_held = true;
        p.overlay_pointer = id;
      } else {
        p.pointers.press(id, layout(), x, y);
      }
      break;
    case Phase::Up:
      if (overlay_owns) {
        overlays_.release(x, y);
        p.overlay_held = false;
      }
      if (p.pointers.holding(id)) p.pointers.release(id, layout(), x, y);
      input.pointer_down = p.pointers.holding_any();
      break;
    case Phase::Move:
      // The mouse also reaches the overlays with no button down, for hovering, unless an overlay
      // is being held; a finger's moves get there only while it owns the press.
      if (overlay_owns || (id == UiPointers::kMouse && !p.overlay_held)) overlays_.move(x, y);
      if (p.pointers.holding(id)) p.pointers.move(id, layout(), x, y);
      break;
  }
}

// Draws into whichever framebuffer is bound, which lets present() and capture() share it. The UI
// is drawn after the scene so that it lies on top.
void GameWindow::draw(int w, int h) {
  Parts& p = *parts_;
  p.renderer->draw(rt_.world(), w, h, rt_.world().time().real_time);
  UiLayout layout = layout_ui(rt_.world(), static_cast<float>(w), static_cast<float>(h));
  p.ui->draw(layout, p.pointers, overlays_.paint(static_cast<float>(w), static_cast<float>(h)), w, h);
}

void GameWindow::present() {
  if (!parts_) return;
  // Under a full-screen ad the app is paused, its sound too.
  parts_->audio.set_paused(rt_.world().paused());
  if (parts_->mixer) parts_->mixer->sync(rt_.world());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  draw(width(), height());
  SDL_GL_SwapWindow(parts_->window);
}

// Renders into a temporary framebuffer, so the size need not match the window. The result stays
// empty when no window is open or the framebuffer is incomplete; write_png() relies on that to
// report failure.
Pixels GameWindow::capture(int w, int h) {
  Pixels out;
  if (!parts_) return out;
  // One missing dimension replaces both: capture(640, 0) uses the window's width and height.
  if (w <= 0 || h <= 0) w = width(), h = height();
  unsigned fbo = 0, color = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    draw(w, h);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Rows must be packed without padding, as the copy below assumes: at w = 3 a row is 12 bytes,
    // which an alignment of 8 would stretch to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    // With h = 720, output row 0 copies raw row 719 and output row 719 copies raw row 0.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL's rows run bottom up.
    for (int y = 0; y < h; ++y)
      std::copy_n(raw.data() + static_cast<std::size_t>(h - 1 - y) * row, row, out.rgba.data() + static_cast<std::size_t>(y) * row);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &color);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &fbo);
  return out;
}

bool GameWindow::save_png(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "screenshot: cannot write " + file.string();
    return false;
  }
  const bool written = write_png(fd, file.string(), error);
  // close() stands first, so the descriptor is closed even when writing failed.
  return ::close(fd) == 0 && written;
}

// Leaves the descriptor open; closing it is up to the caller, as save_png() does.
bool GameWindow::write_png(int out, const std::string& name, std::string& error) {
  Pixels px = capture();
  if (px.rgba.empty()) {
    error = "screenshot: the frame could not be drawn offscreen";
    return false;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height) * 3);
  // Drops the alpha byte: pixel 2 moves from offset 8 to offset 6.
  for (std::size_t i = 0, j = 0; i < px.rgba.size(); i += 4, j += 3) std::copy_n(&px.rgba[i], 3, &rgb[j]);
  // The PNG writer's callback returns nothing, so a failed write is remembered here and checked
  // after the call.
  struct Sink {
    int fd;
    bool failed = false;
  } sink{out};
  auto write_all = [](void* context, void* data, int size) {
    auto& s = *static_cast<Sink*>(context);
    const auto* bytes = static_cast<const char*>(data);
    // write() may take only part of the data: if 5000 of 8192 bytes go out, the next turn offers
    // the remaining 3192.
    for (int done = 0; !s.failed && done < size;) {
      const ssize_t n = ::write(s.fd, bytes + done, static_cast<std::size_t>(size - done));
      if (n <= 0 && errno != EINTR) s.failed = true;
      if (n > 0) done += static_cast<int>(n);
    }
  };
  if (!stbi_write_png_to_func(write_all, &sink, px.width, px.height, 3, rgb.data(), px.width * 3) || sink.failed) {
    error = "screenshot: cannot write " + name;
    return false;
  }
  return true;
}

}  // namespace br
