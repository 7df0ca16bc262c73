/*
 * Keeps a vertex array, a vertex buffer and an index buffer on the GPU for each mesh drawn. Get
 * finds the entry by mesh address and calls Upload when the entry is new, belongs to an earlier
 * mesh or has an old version; Collect drops entries whose mesh has expired. The vertex arrays also
 * record the shared instance buffer, so that buffer must exist before the first upload. Every call
 * that touches GL, the destructor included, needs the context to be current.
 */
#include "engine/render/detail/GlMeshCache.h"

#include "engine/render/Mesh.h"
#include "engine/render/detail/RenderTypes.h"

namespace engine::detail {
namespace {

constexpr GLsizei kVertexFloats = 12;  // position 3, normal 3, uv 2, colour 4

// With a buffer bound, GL reads the pointer argument of an attribute as a byte offset.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// A matrix attribute takes four locations, one per column: column 2 goes to location 6, 32 bytes
// into the record. Passing n * sizeof(MeshInstance) makes drawing start at instance n. GL stores
// the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the instance buffer must be
// bound first.
void PointMeshInstanceAttributes(std::size_t byteOffset) {
  constexpr auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + column * sizeof(glm::vec4)));
  }
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + offsetof(MeshInstance, color)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + offsetof(MeshInstance, emission)));
}

GlMeshCache::~GlMeshCache() {
  for (auto& [key, gpu] : _entries) Free(gpu);
}

// Resetting the record to zero names makes a second Free harmless and lets Upload create new
// objects.
void GlMeshCache::Free(GlMesh& gpu) {
  if (gpu.vao != 0) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vertexBuffer != 0) glDeleteBuffers(1, &gpu.vertexBuffer);
  if (gpu.indexBuffer != 0) glDeleteBuffers(1, &gpu.indexBuffer);
  gpu = GlMesh{};
}

GlMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  const Mesh* source = mesh.get();
  if (source == nullptr || source->VertexCount() == 0 || source->IndexCount() == 0) return nullptr;
  // Inserts a blank entry for an unknown mesh; its empty weak reference cannot match, which forces
  // the upload. Map elements stay in place when others are added, so the returned pointer holds
  // until Collect erases the entry.
  GlMesh& gpu = _entries[source];
  // A freed mesh's address may be reused by a new one: the weak reference tells them apart.
  if (gpu.source.lock() != mesh || gpu.version != source->Version()) {
    gpu.source = mesh;
    Upload(gpu, *source);
  }
  return &gpu;
}

void GlMeshCache::Collect() {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (it->second.source.expired()) {
      Free(it->second);
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
}

void GlMeshCache::Upload(GlMesh& gpu, const Mesh& mesh) {
  // The attribute layout is recorded once per vertex array; later uploads replace only the buffer
  // contents.
  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    constexpr GLsizei stride = kVertexFloats * static_cast<GLsizei>(sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(8 * sizeof(float)));
    // Attributes 4 to 9 must capture the instance buffer, not the vertex buffer bound above.
    // Divisor 1 advances them once per instance.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    for (GLuint a = 4; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    PointMeshInstanceAttributes(0);
    // The index buffer binding belongs to the vertex array, so the other branch gets it back by
    // binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  } else {
    glBindVertexArray(gpu.vao);
  }

  const std::size_t n = mesh.VertexCount();
  const auto& normals = mesh.Normals();
  const auto& uvs = mesh.Uvs();
  const auto& colors = mesh.Colors();
  std::vector<float> vertices(n * static_cast<std::size_t>(kVertexFloats));
  for (std::size_t i = 0; i < n; ++i) {
    float* v = &vertices[i * static_cast<std::size_t>(kVertexFloats)];
    const glm::vec3& p = mesh.Vertices()[i];
    // An optional array whose length differs from the vertex count is replaced as a whole: normals
    // point up, uvs are zero and colours are white.
    const glm::vec3 nrm = normals.size() == n ? normals[i] : glm::vec3(0.0F, 1.0F, 0.0F);
    const glm::vec2 uv = uvs.size() == n ? uvs[i] : glm::vec2(0.0F);
    const glm::vec4 c = colors.size() == n ? colors[i] : glm::vec4(1.0F);
    const float values[kVertexFloats] = {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    std::copy(std::begin(values), std::end(values), v);
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(mesh.IndexCount());
  gpu.subMeshes.clear();
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    const auto& part = mesh.GetTriangles(s);
    // The parts lie end to end in one buffer: parts of 6 and 9 indices become (0, 6) and (6, 9).
    gpu.subMeshes.emplace_back(static_cast<std::uint32_t>(indices.size()), static_cast<std::uint32_t>(part.size()));
    // Out-of-range indices would read past the buffer on some drivers: clamp them to vertex 0.
    for (const std::uint32_t index : part) indices.push_back(index < n ? index : 0U);
  }
  // Unlike the index buffer, this binding is not part of the vertex array and has to be set again.
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // The vertex array is released first, so that later index buffer bindings cannot change it.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  gpu.version = mesh.Version();
}

}  // namespace engine::detail
