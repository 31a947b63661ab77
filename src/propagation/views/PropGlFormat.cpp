/*
 * Sets the default format for every Qt GL context created after this call: OpenGL 2.1
 * compatibility, 8-bit RGB channels, and no alpha or stencil buffer.
 */
#include "propagation/views/PropGlFormat.h"

#include <QSurfaceFormat>

void PropRequestGlFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}
