// The application's foreground/background state as the ad network's notifier reports it.
// Fed by the window's focus changes and the console's `app background|foreground`; the
// notification reaches subscribers at the next frame boundary. Depends on main_thread.h.
#pragma once
#include <functional>
#include <map>
#include <vector>

namespace br::sdk {

class MainThreadQueue;

enum class AppState { Background, Foreground };
const char* name(AppState s);  // "Background", "Foreground"

class AppStateNotifier {
 public:
  using Handler = std::function<void(AppState)>;
  explicit AppStateNotifier(MainThreadQueue& queue) : queue_(queue) {}

  // Returns a token for unsubscribe.
  int subscribe(Handler h);
  void unsubscribe(int token);
  std::size_t subscribers() const { return handlers_.size(); }

  // The application's state changed. Only real changes notify: an app already in the
  // foreground cannot come to the foreground again. Returns whether the state changed.
  bool set_state(AppState s);
  AppState state() const { return state_; }

 private:
  MainThreadQueue& queue_;
  std::map<int, Handler> handlers_;
  int next_token_ = 1;
  AppState state_ = AppState::Foreground;
};

}  // namespace br::sdk
