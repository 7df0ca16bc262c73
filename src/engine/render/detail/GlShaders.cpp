/*
 * Holds the GLSL text for meshes, sky, blob shadows, particles and UI as vertex and fragment
 * pairs. Within a pair the vertex outputs and fragment inputs match by name, so a rename has to be
 * made in both. Meshes, shadows and particles pass on their world position, from which the
 * fragment stage takes the distance to uCameraPosition and feeds it to one shared fog function;
 * sky and UI have no fog. Colours leave the shaders with straight alpha, not multiplied in, so the
 * blend function has to apply it.
 */
#include "engine/render/detail/GlShaders.h"

namespace engine::detail::shaders {

// Pasted in after the #version line, which GLSL wants first. FogAmount returns 0 for no fog and 1
// for full fog: mode 1 is linear, 2 exponential, 3 exponential squared, and other values give
// none. In mode 1, start 10 and end 50 give (30 - 10) / 40 = 0.5 at distance 30. The 1e-4 floor
// prevents a division by zero when start and end are equal.
#define QUENDRA_FOG_GLSL                                                       \
  "uniform int uFogMode;\n"                                                    \
  "uniform vec3 uFogColor;\n"                                                  \
  "uniform vec3 uFogParams;\n" /* start, end, density */                       \
  "float FogAmount(float d) {\n"                                               \
  "  if (uFogMode == 1) return clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);\n" \
  "  if (uFogMode == 2) return 1.0 - exp(-uFogParams.z * d);\n"                \
  "  if (uFogMode == 3) { float f = uFogParams.z * d; return 1.0 - exp(-f * f); }\n" \
  "  return 0.0;\n"                                                            \
  "}\n"

// The normal shortcut relies on the model matrix having no shear. With scale (2, 1, 1), normal (1,
// 1, 0) is divided to (0.25, 1, 0) and multiplied back to (0.5, 1, 0), the same as applying the
// inverse scale. The 1e-12 floor covers an axis scaled to zero. The result is not unit length; the
// fragment stage normalizes it.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // Inverse transpose of a rotation-and-scale matrix: divide by the squared axis scales.
  vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vNormal = m * (aNormal / max(scale2, vec3(1e-12)));
  vWorldPosition = world.xyz;
  vColor = aColor * iColor;
  vEmission = iEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// Flat shading takes the face normal from the screen derivatives of the world position and turns
// it towards the camera, so the sign of the cross product does not matter. Smooth normals are
// flipped on back faces, which lights double-sided meshes from both sides. uLightDirection is the
// way the light travels, hence the minus, and must arrive normalized. Ambient is all sky at n.y =
// 1, all ground at -1 and half of each at 0. A lit colour of (2, 1, 0.5) is scaled to (1, 0.5,
// 0.25); emission is added after that and may exceed 1 again.
const char* const kMeshFragment = "#version 330 core\n" QUENDRA_FOG_GLSL R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform int uLit;
uniform int uFlat;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  vec3 color = vColor.rgb;
  if (uLit == 1) {
    vec3 n;
    if (uFlat == 1) {
      n = normalize(cross(dFdx(vWorldPosition), dFdy(vWorldPosition)));
      if (dot(n, uCameraPosition - vWorldPosition) < 0.0) n = -n;
    } else {
      n = normalize(vNormal);
      if (!gl_FrontFacing) n = -n;
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    color *= ambient + uLightColor * diffuse;
    // Brighter than white: scale the channels together, so a lit colour keeps its hue instead of
    // clipping towards cyan, yellow or white.
    float brightest = max(color.r, max(color.g, color.b));
    if (brightest > 1.0) color /= brightest;
  }
  color += vEmission;
  color = mix(color, uFogColor, FogAmount(length(vWorldPosition - uCameraPosition)));
  fragColor = vec4(color, vColor.a);
}
)";

// Needs no vertex attributes: vertex ids 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one
// triangle that covers the whole screen. With z equal to w it lies on the far plane.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel to the far plane, dividing by w, to get the view direction. Its height
// blends from the horizon to the top or bottom colour: y = 0.25 with exponent 0.5 gives t = 0.5.
// The floor on the exponent avoids pow(0, 0), which GLSL leaves undefined.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
uniform float uExponent;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 direction = normalize(far.xyz / far.w - uCameraPosition);
  float y = direction.y;
  float t = pow(abs(y), max(uExponent, 1e-3));
  vec4 color = y >= 0.0 ? mix(uHorizon, uTop, t) : mix(uHorizon, uBottom, t);
  fragColor = vec4(color.rgb, 1.0);
}
)";

// Reads the same instance layout as the meshes, so both can share one instance buffer; the
// emission slot carries the softness in x.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vSoftness;
out vec3 vWorldPosition;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vUv = aUv;
  vColor = iColor;
  vSoftness = iEmission.x;
  gl_Position = uViewProjection * world;
}
)";

const char* const kShadowFragment = "#version 330 core\n" QUENDRA_FOG_GLSL R"(
in vec2 vUv;
in vec4 vColor;
in float vSoftness;
in vec3 vWorldPosition;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  float r = length(vUv * 2.0 - 1.0);
  float inner = 1.0 - clamp(vSoftness, 0.001, 1.0);
  float a = vColor.a * (1.0 - smoothstep(inner, 1.0, r));
  // Shadows vanish into the fog with what they lie on.
  a *= 1.0 - FogAmount(length(vWorldPosition - uCameraPosition));
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// The two low bits of the vertex id pick the corner, in triangle strip order, and size is the full
// width of the quad. Sprite values above 1.5 tumble: at flip 0.5 the quad is half as wide, shade
// is 0.75 and the glint is practically 0. The 0.12 floor keeps an edge-on piece visible as a
// sliver.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iRotationSprite;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec4 uTint;
out vec2 vCorner;
out vec4 vColor;
out float vSprite;
out vec3 vWorldPosition;
out float vShade;
out float vGlint;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) - 0.5;
  // Confetti tumbles about its own axis: edge-on it thins and darkens, face-on it catches the light.
  float flip = iRotationSprite.y > 1.5 ? cos(iRotationSprite.z) : 1.0;
  corner.x *= max(abs(flip), 0.12);
  vShade = iRotationSprite.y > 1.5 ? 0.5 + 0.5 * abs(flip) : 1.0;
  vGlint = iRotationSprite.y > 1.5 ? 0.55 * pow(abs(flip), 24.0) : 0.0;
  float c = cos(iRotationSprite.x);
  float s = sin(iRotationSprite.x);
  vec2 r = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y) * iPositionSize.w;
  vec3 world = iPositionSize.xyz + uCameraRight * r.x + uCameraUp * r.y;
  vWorldPosition = world;
  vCorner = corner * 2.0;
  vColor = iColor * uTint;
  vSprite = iRotationSprite.y;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Sprite values below 0.5 are round, fading from radius 0.55 to 1; the others fill their quad. The
// alpha test comes before the fog, so fog cannot make an additive particle fail it.
const char* const kParticleFragment = "#version 330 core\n" QUENDRA_FOG_GLSL R"(
in vec2 vCorner;
in vec4 vColor;
in float vSprite;
in vec3 vWorldPosition;
in float vShade;
in float vGlint;
uniform vec3 uCameraPosition;
uniform int uAlphaTest;
uniform int uAdditive;
out vec4 fragColor;
void main() {
  vec4 color = vColor;
  if (vSprite < 0.5) color.a *= 1.0 - smoothstep(0.55, 1.0, length(vCorner));
  color.rgb = min(color.rgb * vShade + vec3(vGlint), vec3(1.0));
  if (uAlphaTest == 1 && color.a < 0.5) discard;
  float fog = FogAmount(length(vWorldPosition - uCameraPosition));
  // Additive particles fade out in fog; blended ones take the fog colour.
  if (uAdditive == 1) color.a *= 1.0 - fog; else color.rgb = mix(color.rgb, uFogColor, fog);
  fragColor = color;
}
)";

// Positions are in layout pixels with y going up: on a 1920x1080 layout, (960, 270) lands at (0,
// -0.5).
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With uAlphaOnly the texel's colour is ignored and its alpha acts as coverage for the vertex
// colour, as glyphs need.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  fragColor = uAlphaOnly == 1 ? vec4(vColor.rgb, vColor.a * texel.a) : vColor * texel;
}
)";

#undef QUENDRA_FOG_GLSL

}  // namespace engine::detail::shaders
