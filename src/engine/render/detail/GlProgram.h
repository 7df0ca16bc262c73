#pragma once
// A linked GL shader program with cached uniform locations (RAII).

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine::detail {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; logs the driver's message and returns false on failure.
  bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
  /// Makes the program current.
  void Use() const { glUseProgram(_id); }
  /// Location of a uniform (-1 when the driver optimised it away).
  GLint Uniform(const char* name);
  /// True once built.
  bool Valid() const { return _id != 0; }

 private:
  GLuint _id = 0;
  std::unordered_map<std::string, GLint> _uniforms;
};

}  // namespace engine::detail
