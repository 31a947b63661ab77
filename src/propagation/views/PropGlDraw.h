#pragma once
// The renderer's drawing interface on fixed-function OpenGL, in the context that
// is current. Labels are not drawn here: they are kept with their anchors, sizes
// and colours for the painter that writes them over the finished picture.

#include <string>
#include <vector>

#include "propagation/PropDraw.h"
#include "propagation/PropMatrix.h"

class CPropGlDraw final : public IPropDraw {
public:
    struct SLabel {
        std::string text;
        SPropVec3 anchor;
        float rSize;     // its height in the world, display units
        float rgb[3];    // the colour current when it was asked for
    };

    // A display list and the labels of what it draws, kept by a viewport across
    // frames while its context lives.
    struct SCache {
        unsigned int uList = 0;
        std::uint64_t ulKey = 0;
        std::vector<SLabel> labels;
    };

    explicit CPropGlDraw(SCache* cache = nullptr) : m_pCache(cache) {}

    // The state every frame starts from, whatever the painter of the last one left.
    static void ResetState();

    void SetColor(float r, float g, float b, float a) override;
    void SetLineWidth(float width) override;
    void SetStipple(bool on, int factor, std::uint16_t pattern) override;
    void SetDepthWrites(bool on) override;
    void SetPolygonFill(bool filled) override;
    void Begin(EPropPrimitive primitive) override;
    void Vertex(float x, float y, float z) override;
    void End() override;
    void Label(const std::string& text, float x, float y, float z, float size) override;
    bool DrawCached(std::uint64_t key) override;
    void EndCached() override;

    const std::vector<SLabel>& Labels() const { return m_labels; }

private:
    std::vector<SLabel> m_labels;
    float m_color[3] = {1, 1, 1};
    SCache* m_pCache;
    std::size_t m_nCachedFrom = 0;
};
