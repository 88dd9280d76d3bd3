#include "platform/render/shader_sources.h"

namespace engine::shaders {

// The colour grade of the world's fragments (grade_uniforms.h), GRADED and VIGNETTE as defines. It
// is affine in the colour up to the vignette's mix, so it commutes with alpha blending: grading the
// fragments gives the graded image. The vignette reads the fragment's place from the clip position
// (x / w and y / w are exact at every fragment), which llvmpipe makes cheaper than gl_FragCoord.
#define VELKIN_GRADE_GLSL \
  "#ifdef GRADED\n" \
  "uniform mat3 uGradeMatrix;\n" \
  "uniform vec3 uGradeOffset;\n" \
  "#ifdef VIGNETTE\n" \
  "uniform float uGradeVignette;\n" \
  "uniform vec3 uGradeVignetteColor;\n" \
  "in vec3 vClip;\n" \
  "#endif\n" \
  "vec3 Grade(vec3 c) {\n" \
  "#ifndef GRADED_BEFOREHAND\n" \
  "  c = uGradeMatrix * c + uGradeOffset;\n" \
  "#endif\n" \
  "#ifdef VIGNETTE\n" \
  "  float d = length(vClip.xy / vClip.z) * 0.70710678;  // 0 centre, 1 corners\n" \
  "  c = mix(c, uGradeVignetteColor, uGradeVignette * smoothstep(0.3, 1.0, d));\n" \
  "#endif\n" \
  "  return clamp(c, 0.0, 1.0);\n" \
  "}\n" \
  "#else\n" \
  "vec3 Grade(vec3 c) { return c; }\n" \
  "#endif\n"

// Defines (mesh_programs.h): SKINNED with MAX_JOINTS, SHAPES; DISSOLVE with DISSOLVE_SCALE, DISSOLVE_HIDDEN
// and DISSOLVE_EDGE from frame_description.h; TEXTURED, LIT, TWO_SIDED; GRADED, GRADED_BEFOREHAND,
// VIGNETTE; OPAQUE.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform mat4 uDissolveSpace;
uniform vec4 uUvTransform;  // tiling xy, offset zw
#ifdef SKINNED
// Model meshes: blend shape offsets first (SHAPES: some have a weight), then up to four joints
// (none on a rigid mesh).
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uJoints[MAX_JOINTS];
uniform int uJointCount;
#endif
#ifdef SHAPES
layout(location = 5) in vec3 aShapePosition0;
layout(location = 6) in vec3 aShapeNormal0;
layout(location = 7) in vec3 aShapePosition1;
layout(location = 8) in vec3 aShapeNormal1;
layout(location = 9) in vec3 aShapePosition2;
layout(location = 10) in vec3 aShapeNormal2;
layout(location = 11) in vec3 aShapePosition3;
layout(location = 12) in vec3 aShapeNormal3;
uniform vec4 uShapeWeights;
#endif
out vec3 vNormal;
out vec2 vUv;
out float vHeight;
#ifdef VIGNETTE
out vec3 vClip;
#endif
void main() {
  vec3 position = aPosition;
  vec3 normal = aNormal;
#ifdef SHAPES
  position += uShapeWeights.x * aShapePosition0 + uShapeWeights.y * aShapePosition1 +
              uShapeWeights.z * aShapePosition2 + uShapeWeights.w * aShapePosition3;
  normal += uShapeWeights.x * aShapeNormal0 + uShapeWeights.y * aShapeNormal1 + uShapeWeights.z * aShapeNormal2 +
            uShapeWeights.w * aShapeNormal3;
#endif
#ifdef SKINNED
  if (uJointCount > 0) {
    ivec4 j = clamp(ivec4(aJoints + 0.5), 0, uJointCount - 1);
    mat4 skin = aWeights.x * uJoints[j.x] + aWeights.y * uJoints[j.y] + aWeights.z * uJoints[j.z] +
                aWeights.w * uJoints[j.w];
    position = (skin * vec4(position, 1.0)).xyz;
    normal = mat3(skin) * normal;
  }
#endif
  gl_Position = uMvp * vec4(position, 1.0);
#ifdef VIGNETTE
  vClip = gl_Position.xyw;
#endif
  vNormal = uNormalMatrix * normal;
  vec2 uv = aUv * uUvTransform.xy + uUvTransform.zw;
  vUv = vec2(uv.x, 1.0 - uv.y);  // textures are stored top row first
#ifdef DISSOLVE
  vHeight = DISSOLVE_SCALE * (uDissolveSpace * vec4(position, 1.0)).y + DISSOLVE_HIDDEN;
#else
  vHeight = 0.0;
#endif
}
)";

// What a draw does not use is left out by its defines rather than skipped by a uniform branch:
// llvmpipe runs both sides of a branch on a uniform, so every line costs every fragment.
const char* const kMeshFragment = "#version 300 es\nprecision highp float;\n" VELKIN_GRADE_GLSL R"(
uniform vec4 uColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
in vec2 vUv;
#endif
#ifdef LIT
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
in vec3 vNormal;
#endif
#ifdef DISSOLVE
uniform float uDissolveHeight;
uniform vec4 uDissolveColor;
in float vHeight;
#endif
out vec4 fragColor;
void main() {
#ifdef DISSOLVE
  if (vHeight > uDissolveHeight) discard;
#endif
#ifdef TEXTURED
  vec4 c = uColor * texture(uTexture, vUv);
#else
  vec4 c = uColor;
#endif
#ifdef LIT
  vec3 n = normalize(vNormal);
#ifdef TWO_SIDED
  if (!gl_FrontFacing) n = -n;
#endif
  c.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
#endif
#ifdef DISSOLVE
  if (vHeight > uDissolveHeight - DISSOLVE_EDGE) c.rgb = mix(c.rgb, uDissolveColor.rgb, uDissolveColor.a);
#endif
#ifdef OPAQUE
  fragColor = vec4(Grade(c.rgb), 1.0);
#else
  fragColor = vec4(Grade(c.rgb), c.a);
#endif
}
)";

const char* const kPointsVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
uniform float uPointSize;
out vec4 vColor;
#ifdef VIGNETTE
out vec3 vClip;
#endif
void main() {
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
#ifdef VIGNETTE
  vClip = gl_Position.xyw;  // the point's centre: a few pixels share one vignette
#endif
  gl_PointSize = uPointSize;
  vColor = aColor;
}
)";

const char* const kPointsFragment = "#version 300 es\nprecision highp float;\n" VELKIN_GRADE_GLSL R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(Grade(vColor.rgb), vColor.a); }
)";
#undef VELKIN_GRADE_GLSL

// uFlipY turns the image upside down: GL's rows run bottom-up, the captured ones top-down.
const char* const kFullscreenVertex = R"(#version 300 es
uniform bool uFlipY;
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  if (uFlipY) vUv.y = 1.0 - vUv.y;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kCopyFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uSource, vUv); }
)";

// Nine-tap Gaussian in five bilinear fetches; uStep is one texel along the pass's axis.
const char* const kBlurFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
uniform vec2 uStep;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec4 c = texture(uSource, vUv) * 0.2270270270;
  c += texture(uSource, vUv + uStep * 1.3846153846) * 0.3162162162;
  c += texture(uSource, vUv - uStep * 1.3846153846) * 0.3162162162;
  c += texture(uSource, vUv + uStep * 3.2307692308) * 0.0702702703;
  c += texture(uSource, vUv - uStep * 3.2307692308) * 0.0702702703;
  fragColor = c;
}
)";

const char* const kGradeFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
uniform vec3 uMultiply;  // 2^exposure * tint
uniform float uContrast;
uniform float uSaturation;
uniform float uVignette;
uniform vec3 uVignetteColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
#ifdef EXACT
  // The source has the output's size (no blur): each pixel reads its own texel, turned upside
  // down, unfiltered (half the cost of a filtered fetch in a software rasteriser).
  ivec2 p = ivec2(gl_FragCoord.xy);
  p.y = textureSize(uSource, 0).y - 1 - p.y;
  vec3 c = texelFetch(uSource, p, 0).rgb;
#else
  vec3 c = texture(uSource, vUv).rgb;
#endif
  c *= uMultiply;
  c = (c - 0.5) * uContrast + 0.5;
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, uSaturation);
  if (uVignette > 0.0) {
    float d = length(vUv - 0.5) * 1.41421356;  // 0 centre, 1 corners
    c = mix(c, uVignetteColor, uVignette * smoothstep(0.3, 1.0, d));
  }
  fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  // Screen y runs down, and row 0 of the target is the top of the capture: no flip needed.
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// MODE 0: colour, 1: colour * RGBA texture, 2: colour with the texture's red channel as coverage;
// a define, not a uniform, so that a colour quad fetches no texel.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
#if MODE == 0
  fragColor = vColor;
#elif MODE == 1
  fragColor = vColor * texture(uTexture, vUv);
#else
  fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
#endif
}
)";

}  // namespace engine::shaders
