#pragma once
// 4 × 4 transforms in the column-major order that glLoadMatrixf takes, built the
// way the fixed-function calls build them (glOrtho, gluPerspective, gluLookAt,
// glTranslatef, glRotatef, glScalef), so cameras compute their matrices without GL
// and labels are placed with the very matrices the picture was drawn with.

#include <array>

struct SPropVec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const SPropVec3&, const SPropVec3&) = default;
};

class CPropMatrix {
public:
    CPropMatrix();  // identity
    static CPropMatrix Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    static CPropMatrix Perspective(float fovyDegrees, float aspect, float nearZ, float farZ);
    static CPropMatrix LookAt(const SPropVec3& eye, const SPropVec3& centre, const SPropVec3& up);
    static CPropMatrix Translation(float x, float y, float z);
    static CPropMatrix Rotation(float degrees, float x, float y, float z);
    static CPropMatrix Scaling(float x, float y, float z);

    // this × other: other applies first, as with glMultMatrixf.
    CPropMatrix operator*(const CPropMatrix& other) const;
    // The fixed-function calls on the current matrix: M = M × T.
    void Translate(float x, float y, float z) { *this = *this * Translation(x, y, z); }
    void Rotate(float degrees, float x, float y, float z) { *this = *this * Rotation(degrees, x, y, z); }

    // (x, y, z, 1) transformed; w of the result in *w.
    SPropVec3 Transform(const SPropVec3& v, float* w = nullptr) const;
    const float* Data() const { return m_m.data(); }
    float At(int row, int column) const { return m_m[static_cast<std::size_t>(column * 4 + row)]; }

private:
    std::array<float, 16> m_m;
};

// Where a point lands in a viewport of width × height pixels (origin top left) under
// projection × modelview; false behind the eye or outside the depth range.
bool PropProjectToWindow(const CPropMatrix& projection, const CPropMatrix& modelview, const SPropVec3& point,
                         int width, int height, float* windowX, float* windowY);
