// busroute-content: writes the gameplay scene from the base scene and the level
// descriptions, or with --check says whether the committed file is up to date.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/content/generate.h"
#include "tools/content/level_route.h"

int main(int argc, char** argv) {
  std::filesystem::path assets = BUSROUTE_ASSETS_DIR;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check") {
      check = true;
    } else if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else {
      std::cerr << "usage: busroute-content [--check] [--assets DIR]\n";
      return 2;
    }
  }
  const std::filesystem::path out = assets / br::content::kGeneratedScene;
  std::string text;
  try {
    text = br::content::generate_gameplay_scene(assets);
  } catch (const br::content::ContentError& e) {
    std::cerr << "busroute-content: " << e.what() << "\n";
    return 1;
  }
  if (check) {
    std::ifstream in(out);
    std::stringstream buf;
    buf << in.rdbuf();
    if (buf.str() != text) {
      std::cerr << out.string() << " is out of date: run busroute-content to regenerate it\n";
      return 1;
    }
    std::cout << out.string() << " is up to date\n";
    return 0;
  }
  std::ofstream(out) << text;
  std::cout << "wrote " << out.string() << "\n";
  return 0;
}
