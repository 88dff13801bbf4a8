// The gameplay scene from its authored base (assets/scenes/gameplay/base.json), the shared
// maps and the level descriptions (assets/levels/). The generated file is committed; the
// content tests regenerate it and compare.
#pragma once
#include <filesystem>
#include <string>

namespace br::content {

inline constexpr const char* kGeneratedScene = "scenes/Bus1_GamePlayScene.json";

// The scene file's text; throws ContentError naming the file and value at fault.
std::string generate_gameplay_scene(const std::filesystem::path& assets);

}  // namespace br::content
