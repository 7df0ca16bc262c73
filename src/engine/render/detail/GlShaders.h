#pragma once
// GLSL 3.30 core sources of the renderer's programs.
//
// Attribute locations shared with the C++ side: mesh vertices 0 position,
// 1 normal, 2 uv, 3 colour; mesh instances 4–7 model matrix columns, 8 colour,
// 9 emission (blob shadows: x holds the softness); particle instances 0
// position and size, 1 colour, 2 rotation in radians and sprite; UI vertices
// 0 position, 1 uv, 2 colour.

namespace engine::detail::shaders {

/// Lit and unlit meshes, instanced.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// The gradient sky as a full-screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Blob shadows: instanced quads with a radial fade.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Camera-facing particle quads, instanced.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// The UI: screen-pixel triangles with a texture and vertex colours.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::detail::shaders
