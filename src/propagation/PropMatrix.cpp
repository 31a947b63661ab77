/*
 * Builds 4 × 4 float matrices stored column by column, with factories that match the
 * fixed-function calls. Translate and Rotate post-multiply, so the last call made is the first
 * applied to a vertex. PropProjectToWindow chains projection × modelview, divides by w, and maps
 * to pixels with y counted downward.
 */
#include "propagation/PropMatrix.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

SPropVec3 Normalised(const SPropVec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned unchanged, which prevents a division by zero and its NaNs.
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

SPropVec3 Cross(const SPropVec3& a, const SPropVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

CPropMatrix::CPropMatrix() : m_m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

CPropMatrix CPropMatrix::Ortho(float l, float r, float b, float t, float n, float f) {
    CPropMatrix m;
    m.m_m = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
             -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    return m;
}

CPropMatrix CPropMatrix::Perspective(float fovyDegrees, float aspect, float n, float f) {
    // The value is the cotangent of half the field of view, and degrees × π / 360 is that half
    // angle in radians. For example, 45° gives c ≈ 2.414.
    const float c = 1.0f / std::tan(fovyDegrees * kPi / 360.0f);
    CPropMatrix m;
    m.m_m = {c / aspect, 0, 0, 0, 0, c, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    return m;
}

CPropMatrix CPropMatrix::LookAt(const SPropVec3& eye, const SPropVec3& centre, const SPropVec3& up) {
    const SPropVec3 f = Normalised({centre.x - eye.x, centre.y - eye.y, centre.z - eye.z});
    const SPropVec3 s = Normalised(Cross(f, up));
    const SPropVec3 u = Cross(s, f);
    CPropMatrix m;
    // The rows are side, up and -forward, so the camera looks down -z. The eye is then moved to
    // the origin.
    m.m_m = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0, 0, 0, 0, 1};
    m.Translate(-eye.x, -eye.y, -eye.z);
    return m;
}

CPropMatrix CPropMatrix::Translation(float x, float y, float z) {
    CPropMatrix m;
    m.m_m[12] = x;
    m.m_m[13] = y;
    m.m_m[14] = z;
    return m;
}

CPropMatrix CPropMatrix::Rotation(float degrees, float x, float y, float z) {
    const SPropVec3 a = Normalised({x, y, z});
    const float r = degrees * kPi / 180.0f;
    const float c = std::cos(r), s = std::sin(r), k = 1 - c;
    CPropMatrix m;
    // This is the axis-angle rotation about the normalised axis, laid out column by column as
    // glRotatef builds it.
    m.m_m = {a.x * a.x * k + c,       a.y * a.x * k + a.z * s, a.x * a.z * k - a.y * s, 0,
             a.x * a.y * k - a.z * s, a.y * a.y * k + c,       a.y * a.z * k + a.x * s, 0,
             a.x * a.z * k + a.y * s, a.y * a.z * k - a.x * s, a.z * a.z * k + c,       0,
             0,                       0,                       0,                       1};
    return m;
}

CPropMatrix CPropMatrix::Scaling(float x, float y, float z) {
    CPropMatrix m;
    m.m_m[0] = x;
    m.m_m[5] = y;
    m.m_m[10] = z;
    return m;
}

CPropMatrix CPropMatrix::operator*(const CPropMatrix& o) const {
    CPropMatrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Row of this times column of other: (A × B) applied to v equals A(Bv).
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, column);
            r.m_m[static_cast<std::size_t>(column * 4 + row)] = sum;
        }
    return r;
}

SPropVec3 CPropMatrix::Transform(const SPropVec3& v, float* w) const {
    const float in[4] = {v.x, v.y, v.z, 1};
    float out[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k) out[row] += At(row, k) * in[k];
    if (w) *w = out[3];
    return {out[0], out[1], out[2]};
}

bool PropProjectToWindow(const CPropMatrix& projection, const CPropMatrix& modelview, const SPropVec3& point,
                         int width, int height, float* windowX, float* windowY) {
    float w = 1;
    const SPropVec3 clip = (projection * modelview).Transform(point, &w);
    // Written as !(w > 0), this also rejects a NaN w. Zero or negative w means the point is at or
    // behind the eye.
    if (!(w > 0.0f)) return false;
    const float nx = clip.x / w, ny = clip.y / w, nz = clip.z / w;
    // Points outside the near-to-far depth range are rejected, and their window coordinates are
    // left unwritten.
    if (!std::isfinite(nx) || !std::isfinite(ny) || nz < -1.0f || nz > 1.0f) return false;
    *windowX = (nx + 1.0f) * 0.5f * static_cast<float>(width);
    *windowY = (1.0f - ny) * 0.5f * static_cast<float>(height);
    return true;
}
