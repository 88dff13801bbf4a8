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
  // Widened to long long so that n - 1 cannot overflow for the lowest int. With n = 4 and fourteen
  // entries in each array the count is 3, so entries 0 to 2 open, which are levels 2 to 4. A
  // stored 0 gives -1 and 1 gives 0, and in both cases the loop does nothing.
  const long long count = std::min<long long>({static_cast<long long>(n) - 1, static_cast<long long>(locks.size()),
                                               static_cast<long long>(buttons.size()),
                                               static_cast<long long>(done.size())});
  for (long long k = 0; k < count; ++k) {
    Object& button = *at(buttons, k);
    auto* b = button.get_component<Button>();
    // Checked before anything in this entry changes, but entries already handled stay open when
    // the fault is raised.
    if (!b) throw_fault("LevelBtns entry '" + button.name() + "' has no Button");
    b->interactable = true;
    at(done, k)->set_active(true);
    at(locks, k)->set_active(false);
  }
}
}  // namespace

// Keys 1 to 3 belong to the three array sets in order, so a swapped pair would open one mode's
// levels from another's progress.
void LevelLockImages::start() {
  Store& store = settings(*this);
  unlock(store.get_int(progress_key(1)));
  unlock1(store.get_int(progress_key(2)));
  unlock2(store.get_int(progress_key(3)));
}

void LevelLockImages::unlock(int n) { open_levels(lock_image, level_btns, done_image, n); }
void LevelLockImages::unlock1(int n) { open_levels(lock_image1, level_btns1, done_image1, n); }
void LevelLockImages::unlock2(int n) { open_levels(lock_image2, level_btns2, done_image2, n); }

namespace {
// The registered names are separate strings, so renaming a member leaves them as they are.
const Registration<LevelLockImages> reg("LevelLockImages", [](TypeBuilder<LevelLockImages>& t) {
  t.field("LockImage", &LevelLockImages::lock_image)
      .field("LevelBtns", &LevelLockImages::level_btns)
      .field("DoneImage", &LevelLockImages::done_image)
      .field("LockImage1", &LevelLockImages::lock_image1)
      .field("LevelBtns1", &LevelLockImages::level_btns1)
      .field("DoneImage1", &LevelLockImages::done_image1)
      .field("LockImage2", &LevelLockImages::lock_image2)
      .field("LevelBtns2", &LevelLockImages::level_btns2)
      .field("DoneImage2", &LevelLockImages::done_image2)
      .op("unlock", &LevelLockImages::unlock)
      .op("unlock1", &LevelLockImages::unlock1)
      .op("unlock2", &LevelLockImages::unlock2);
});
}  // namespace

}  // namespace br
