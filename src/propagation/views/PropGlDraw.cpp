/*
 * Turns IPropDraw calls into immediate-mode OpenGL, keeping the current colour only so that labels
 * can carry it. A caller can wrap a block in DrawCached and EndCached. With a matching key, the
 * stored display list replays and its saved labels are appended. Otherwise the block is compiled
 * while it draws, and its labels are stored for the next replay.
 */
#include "propagation/views/PropGlDraw.h"

#include <GL/gl.h>

#include <cstddef>

void CPropGlDraw::ResetState() {
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glColor4f(1, 1, 1, 1);
}

// Alpha goes to GL only; labels take just the RGB kept here.
void CPropGlDraw::SetColor(float r, float g, float b, float a) {
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
    glColor4f(r, g, b, a);
}

void CPropGlDraw::SetLineWidth(float width) { glLineWidth(width); }

void CPropGlDraw::SetStipple(bool on, int factor, std::uint16_t pattern) {
    if (!on) {
        glDisable(GL_LINE_STIPPLE);
        return;
    }
    glLineStipple(factor, pattern);
    glEnable(GL_LINE_STIPPLE);
}

void CPropGlDraw::SetDepthWrites(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }

void CPropGlDraw::SetPolygonFill(bool filled) { glPolygonMode(GL_FRONT_AND_BACK, filled ? GL_FILL : GL_LINE); }

void CPropGlDraw::Begin(EPropPrimitive primitive) {
    static constexpr GLenum kModes[] = {GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_QUADS};
    // The primitive indexes kModes, so the enum's order must stay lines, line strip, line loop,
    // quads.
    glBegin(kModes[primitive]);
}

void CPropGlDraw::Vertex(float x, float y, float z) { glVertex3f(x, y, z); }

void CPropGlDraw::End() { glEnd(); }

void CPropGlDraw::Label(const std::string& text, float x, float y, float z, float size) {
    m_labels.push_back({text, {x, y, z}, size, {m_color[0], m_color[1], m_color[2]}});
}

bool CPropGlDraw::DrawCached(std::uint64_t key) {
    // With no cache or no list, the caller draws the block directly, and EndCached does nothing.
    if (!m_pCache || m_pCache->uList == 0) return false;
    if (m_pCache->ulKey == key) {
        glCallList(m_pCache->uList);
        m_labels.insert(m_labels.end(), m_pCache->labels.begin(), m_pCache->labels.end());
        return true;
    }
    m_pCache->ulKey = key;
    m_nCachedFrom = m_labels.size();
    // GL_COMPILE_AND_EXECUTE draws this frame while recording, so a miss costs no extra pass.
    glNewList(m_pCache->uList, GL_COMPILE_AND_EXECUTE);
    return false;
}

void CPropGlDraw::EndCached() {
    if (!m_pCache || m_pCache->uList == 0) return;
    glEndList();
    // Only the labels added since the miss in DrawCached belong to the list, and they replace the
    // stored ones.
    m_pCache->labels.assign(m_labels.begin() + static_cast<std::ptrdiff_t>(m_nCachedFrom), m_labels.end());
}
