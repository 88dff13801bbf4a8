// App-state notifications; a subscriber that leaves before delivery is not called.
#include "sdk/host/app_state.h"

#include "sdk/host/main_thread.h"

namespace br::sdk {

// Remembers the app's state and passes each real change to the subscribers through the main-thread
// queue.
const char* name(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

int AppStateNotifier::subscribe(Handler h) {
  int token = next_token_++;
  handlers_[token] = std::move(h);
  return token;
}

void AppStateNotifier::unsubscribe(int token) { handlers_.erase(token); }

bool AppStateNotifier::set_state(AppState s) {
  if (s == state_) return false;
  state_ = s;
  queue_.post(0, [this, s] {
    // Tokens are gathered first because a handler may subscribe or unsubscribe while it runs,
    // which could invalidate a loop over the map.
    std::vector<int> tokens;
    for (const auto& [token, h] : handlers_) tokens.push_back(token);
    for (int token : tokens)
      if (auto it = handlers_.find(token); it != handlers_.end()) {
        // Copied so that a handler that unsubscribes itself is not destroyed mid-call.
        Handler h = it->second;
        h(s);
      }
  });
  return true;
}

}  // namespace br::sdk
