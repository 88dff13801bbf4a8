// The current selection: which mode, level and vehicle the player chose. Process-wide,
// never saved; the menu writes it and the gameplay scene reads it. Declared in the order
// the menu script declares its statics (`Instance` lives with the menu script itself).
#pragma once

namespace br {

struct Selection {
  static inline int levelNo = 0;
  static inline int SoundNo = 0;    // declared; nothing reads or writes it
  static inline int controlNo = 0;  // declared; nothing reads or writes it
  static inline int carNumber = 0;
  static inline int mode = 0;
  static inline int i = 0;          // stored under "SelectedTruck" when a vehicle is chosen
};

}  // namespace br
