#pragma once
// A flat rectangle with rounded corners for the 3-D scene, in the x-y plane and facing +z: the word planes
// of the sentiment network. The outline and triangles come from visual::roundedPlane.

#include <Qt3DRender/QGeometryRenderer>

namespace norvatek {

class RoundedRectangleMesh : public Qt3DRender::QGeometryRenderer {
    Q_OBJECT
public:
    RoundedRectangleMesh(float width, float height, float cornerRadius, Qt3DCore::QNode* parent = nullptr);

    float width() const { return m_width; }
    float height() const { return m_height; }
    float cornerRadius() const { return m_cornerRadius; }
    // The outline's points in the plane, counter-clockwise (the centre left out), as the buffers hold them.
    QList<QPointF> outline() const { return m_outline; }

private:
    float m_width;
    float m_height;
    float m_cornerRadius;
    QList<QPointF> m_outline;
};

}  // namespace norvatek
