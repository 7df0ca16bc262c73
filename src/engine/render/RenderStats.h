#pragma once
// Counters of one rendered frame, for tests, benchmarks and the debug overlay.

#include <cstdint>

namespace engine {

/// What the last frame drew and what it cost on the CPU.
struct RenderStats {
  /// Frames rendered so far.
  std::int64_t Frame = 0;
  /// GL draw calls issued (sky, batches, shadows, particle systems, UI commands).
  int DrawCalls = 0;
  /// Instanced mesh batches.
  int MeshBatches = 0;
  /// Mesh instances drawn.
  int MeshInstances = 0;
  /// Mesh renderers skipped because they were outside the view.
  int CulledRenderers = 0;
  /// Blob shadows drawn.
  int Shadows = 0;
  /// Particles drawn.
  int Particles = 0;
  /// UI draw commands drawn.
  int UiCommands = 0;
  /// Milliseconds spent culling, batching and filling instance data (no GL calls).
  float BuildMilliseconds = 0.0F;
  /// Milliseconds spent issuing the frame's GL draw calls (with what the driver does inside them).
  float SubmitMilliseconds = 0.0F;
  /// Milliseconds spent resolving, scaling into the window and swapping (the swap may wait for the GPU).
  float PresentMilliseconds = 0.0F;
};

/// GPU objects a Renderer holds right now, its own fixed ones included (soak runs watch them for growth).
struct RenderResources {
  /// Textures: UI images (glyph atlases, sprites) and the plain white one.
  int Textures = 0;
  /// Buffers: a vertex and an index buffer per uploaded mesh, the UI's, instance and particle buffers.
  int Buffers = 0;
  /// Vertex array objects: one per uploaded mesh plus the fixed ones.
  int VertexArrays = 0;
  /// Meshes uploaded.
  int Meshes = 0;
  /// Bytes of UI texture storage (width × height × 4 per texture).
  std::int64_t TextureBytes = 0;
};

}  // namespace engine
