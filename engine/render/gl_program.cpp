// Shader compile and link, with the driver's log in the error.
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

namespace br {
namespace {

// Builds a GL program from two sources and caches its uniform locations by name. link() drops the
// old program, compiles both stages, links them, then fills the table that operator[] reads. A
// failure returns the driver's log in the error text and leaves no program behind.
unsigned compile(GLenum kind, const std::string& source, std::string& error) {
  unsigned s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

int GlProgram::operator[](std::string_view name) const {
  // The map's transparent comparison finds a string_view without building a string.
  auto it = at.find(name);
  return it == at.end() ? -1 : it->second;
}

bool GlProgram::link(const std::string& vertex, const std::string& fragment, std::string& error) {
  // Relinking starts empty, so a failed compile leaves id 0 and no stale locations.
  release();
  unsigned v = compile(GL_VERTEX_SHADER, vertex, error);
  if (!v) return false;
  unsigned f = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes.
  glDeleteShader(v);
  glDeleteShader(f);
  int ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    release();
    return false;
  }
  int count = 0;
  glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
  for (int i = 0; i < count; ++i) {
    char name[128];
    int size = 0;
    GLenum type = 0;
    glGetActiveUniform(id, static_cast<unsigned>(i), sizeof name, nullptr, &size, &type, name);
    // GL reports an array uniform with its index, so its key ends in "[0]".
    at[name] = glGetUniformLocation(id, name);
  }
  return true;
}

void GlProgram::release() {
  // Id 0 means no program, so releasing twice does no harm.
  if (id) glDeleteProgram(id);
  id = 0;
  at.clear();
}

}  // namespace br
