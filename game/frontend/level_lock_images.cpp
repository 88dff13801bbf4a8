// Opening level buttons from saved progress, and LevelLockImages' registration.
#include "game/frontend/level_lock_images.h"

#include <algorithm>

#include "engine/scene/registry.h"
#include "engine/ui/button.h"
#include "game/state/saved_progress.h"

namespace br {
namespace {
// Opens entries 0 to n - 2; entries past the shortest array are skipped, none is locked again.
void open_levels(const std::vector<Ref<Object>>& locks, const std::vector<Ref<Object>>& buttons,
                 const std::vector<Ref<Object>>& done, int n) {
  const long long count = std::min<long long>({static_cast<long long>(n) - 1, static_cast<long long>(locks.size()),
                                               static_cast<long long>(buttons.size()),
                                               static_cast<long long>(done.size())});
  for (long long k = 0; k < count; ++k) {
    Object& button = *at(buttons, k);
    auto* b = button.get_component<Button>();
    if (!b) throw_fault("LevelBtns entry '" + button.name() + "' has no Button");
    b->interactable = true;
    at(done, k)->set_active(true);
    at(locks, k)->set_active(false);
  }
}
}  // namespace

void LevelLockImages::start() {
  Store& store = settings(*this);
  unlock(store.get_int(progress_key(1)));
  unlock1(store.get_int(progress_key(2)));
  unlock2(store.get_int(progress_key(3)));
}

void LevelLockImages::unlock(int n) { open_levels(LockImage, LevelBtns, DoneImage, n); }
void LevelLockImages::unlock1(int n) { open_levels(LockImage1, LevelBtns1, DoneImage1, n); }
void LevelLockImages::unlock2(int n) { open_levels(LockImage2, LevelBtns2, DoneImage2, n); }

namespace {
const Registration<LevelLockImages> reg("LevelLockImages", [](TypeBuilder<LevelLockImages>& t) {
  t.field("LockImage", &LevelLockImages::LockImage)
      .field("LevelBtns", &LevelLockImages::LevelBtns)
      .field("DoneImage", &LevelLockImages::DoneImage)
      .field("LockImage1", &LevelLockImages::LockImage1)
      .field("LevelBtns1", &LevelLockImages::LevelBtns1)
      .field("DoneImage1", &LevelLockImages::DoneImage1)
      .field("LockImage2", &LevelLockImages::LockImage2)
      .field("LevelBtns2", &LevelLockImages::LevelBtns2)
      .field("DoneImage2", &LevelLockImages::DoneImage2)
      .op("unlock", &LevelLockImages::unlock)
      .op("unlock1", &LevelLockImages::unlock1)
      .op("unlock2", &LevelLockImages::unlock2);
});
}  // namespace

}  // namespace br
