// Animation controllers with named states. Playing a state by name switches to it; an
// unknown name is logged and the controller stays where it was.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace br {

class Animator : public Behaviour {
 public:
  std::vector<std::string> states;
  std::string default_state;

  void play(std::string state);
  const std::string& state() const { return current_; }
  int play_count() const { return plays_; }

 protected:
  void on_awake() override;

 private:
  std::string current_;
  int plays_ = 0;
};

}  // namespace br
