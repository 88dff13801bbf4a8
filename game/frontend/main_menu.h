// The menu scene's script: main menu, settings, links and exit dialog (main_menu.cpp), the
// vehicle showroom (showroom.cpp) and the mode and level choice (mode_level.cpp).
// Depends on the engine, the current selection and saved progress (game/state) and the ad facade.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/fault.h"
#include "engine/core/object.h"
#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class MainMenu : public Script {
 public:
  // Published on wake; the current selection lives in br::Selection (game/state/selection.h).

  // Panels
  Ref<Object> mainMenuPanel;
  Ref<Object> loadingPanel;
  Ref<Object> levelSelectionPanel;
  Ref<Object> CarSelecitonPanel;
  Ref<Object> settingPanel;
  Ref<Object> exitPanel;
  Ref<Object> ModeSelectionPanel;
  Ref<Object> SettingChangedMsg;
  // Child 0 is the off choice, child 1 the on choice; each choice's first child is its mark.
  Ref<Object> Sound_Buttons;
  Ref<Object> Music_Buttons;

  // Sound
  Ref<AudioSource> Music;
  Ref<AudioSource> BtnTapSound;

 private:
  // Script-only: every load of the menu starts at full volume, nothing is saved.
  float musicVolume = 1;
  float AudioVolume = 1;

 public:
  // Showroom
  Ref<Object> car1, car2, car3, car4;
  Ref<Object> left, right;
  std::vector<Ref<Object>> Specification;
  Ref<Object> SelectButton, BuyButton;
  Ref<Object> PopUpEnough, PopUpSuccess;
  Ref<Text> CarCoins;  // its parent object is the price badge
  Ref<Text> TotalCoins;
  Ref<Object> myCam;
  std::vector<Ref<Object>> Poses;

  // Level pages, one per mode
  std::vector<Ref<Object>> LevelPanel;

  // Links of our own, authored in the menu scene
  std::string rateUsLink;
  std::string developerPageLink;
  std::string privacyPolicyLink;
  std::vector<std::string> promoLinks;  // PromoLink1 opens entry 0, and so on

  // Hooks
  void on_awake() override;
  void start() override;
  void update() override;

  // Main menu, settings, exit, links
  void MainMenuSelection(std::string command);
  void ExitSelection(std::string command);
  void updatevolume(float volume) { musicVolume = volume; }
  void updateAudioListner(float volume) { AudioVolume = volume; }
  float music_volume() const { return musicVolume; }
  float audio_volume() const { return AudioVolume; }
  void SoundON() { AudioVolume = 1; }
  void SoundOFF() { AudioVolume = 0; }
  void MusicON() { musicVolume = 1; }
  void MusicOFF() { musicVolume = 0; }
  void Reset_Setting();
  void SuccesChangedSettingMsg();
  void PromoLink1() { open_promo(0); }
  void PromoLink2() { open_promo(1); }
  void PromoLink3() { open_promo(2); }
  void PromoLink4() { open_promo(3); }
  void PromoLink5() { open_promo(4); }

  // Showroom
  void SelectCar();
  void CarNumberIncrease();
  void CarNumberDecrease();
  void BuyMethod();
  void truckSelection(std::string command);

  // Mode and level choice
  void Modeselection(std::string command);
  void LevelsSelection(std::string command);

 private:
  void tap();
  void refresh_coins();
  void open_promo(int index);
  Object& price_badge();

  Sequence Msg();
  Sequence successLoad();
  Sequence NotEnoughLoad();
  Sequence load_Scene();
};

}  // namespace br
