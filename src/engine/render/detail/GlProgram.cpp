/*
 * Compiles a vertex and a fragment shader, links them into one program and looks up uniform
 * locations on demand. Build stores the program name only after a successful link, so a failed
 * first build leaves the object invalid. Uniform asks GL once per name and then answers from its
 * map.
 */
#include "engine/render/detail/GlProgram.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {

// The length reported by GL counts the closing zero. The buffer has at least one zeroed character,
// so an empty log gives an empty string.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

// Returns 0 on failure, after logging the driver's message and deleting the shader object.
GLuint Compile(const std::string& name, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    Log::Error(fmt::format("Renderer: the {0} {1} shader does not compile: {2}", name,
                           stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(shader, false)));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (_id != 0) glDeleteProgram(_id);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
  // Both stages are compiled before either result is tested, so errors in both reach the log in
  // one run.
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    Log::Error(fmt::format("Renderer: the {0} program does not link: {1}", name, InfoLog(program, true)));
    glDeleteProgram(program);
    return false;
  }
  _id = program;
  return true;
}

GLint GlProgram::Uniform(const char* name) {
  auto it = _uniforms.find(name);
  if (it != _uniforms.end()) return it->second;
  const GLint location = glGetUniformLocation(_id, name);
  // A location of -1 is cached too; GL ignores uniform writes to it.
  _uniforms.emplace(name, location);
  return location;
}

}  // namespace engine::detail
