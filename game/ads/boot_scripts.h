// Boot-scene scripts: SceneLoad hands over to the menu (build index 1), DontDestroyOnLoad
// keeps its object across scene loads, AttPermissionRequest is an empty start-up hook kept
// for the authored scene. Depends on the scene manager.
#pragma once
#include "engine/core/script.h"

namespace br {

class SceneLoad : public Script {
 public:
  void start() override;
};

class DontDestroyOnLoad : public Script {
 public:
  void start() override;
};

class AttPermissionRequest : public Script {
 public:
  void on_awake() override {}
};

}  // namespace br
