// Building blocks for generated scene content: scene objects, components and bound calls as
// ordered JSON (so the written file reads in authoring order), and the writer that lays the
// scene out one small value per line. Depends on nlohmann/json only.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "tools/content/geometry.h"

namespace br::content {

using ojson = nlohmann::ordered_json;

// A number rounded to millimetres, so generated files do not churn on float noise.
double mm(double v);
ojson vec(double x, double y, double z);
ojson vec(V3 v);

// {"id", "name"}; more keys are added by the caller.
ojson object(const std::string& id, const std::string& name);
ojson& with_position(ojson& o, V3 p);
ojson& with_rotation(ojson& o, V3 euler_degrees);
ojson& with_scale(ojson& o, V3 s);
ojson& inactive(ojson& o);
ojson& add_component(ojson& o, ojson component);
ojson& add_child(ojson& o, ojson child);

ojson component(const std::string& type);
ojson mesh(const std::string& mesh_name, const std::string& material);
// A trigger volume of `size`, its centre `height` above the object's origin.
ojson trigger_box(V3 size, double height);
ojson trigger_box(V3 size, V3 center);
ojson solid_box(V3 size, double height);
ojson animator(std::initializer_list<const char*> states, const char* initial);

// The scene file text: values that fit a line stay on it, the rest open up.
std::string write_scene(const ojson& scene);

}  // namespace br::content
