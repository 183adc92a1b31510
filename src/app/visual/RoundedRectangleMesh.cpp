/*
 * Turns the points and triangles of visual::roundedPlane into Qt 3D buffers that the renderer can
 * draw. All the work happens in the constructor: points are packed into one interleaved vertex
 * buffer, triangles into an index buffer, and attributes describe where each field lies. The sizes
 * are fixed from then on, and the outline is kept beside the buffers for callers.
 */
#include "app/visual/RoundedRectangleMesh.h"

#include "visualwindows/RoundedPlane.h"

#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QGeometry>

#include <QByteArray>

#include <cstring>

namespace norvatek {
namespace {

// Describes one float field of the interleaved buffer: size is in floats, offset and stride are in
// bytes, and count is the number of vertices.
Qt3DCore::QAttribute* attribute(Qt3DCore::QGeometry* geometry, Qt3DCore::QBuffer* buffer, const QString& name,
                                uint size, uint count, uint offset, uint stride) {
    auto* a = new Qt3DCore::QAttribute(geometry);
    a->setName(name);
    a->setVertexBaseType(Qt3DCore::QAttribute::Float);
    a->setVertexSize(size);
    a->setAttributeType(Qt3DCore::QAttribute::VertexAttribute);
    a->setBuffer(buffer);
    a->setByteOffset(offset);
    a->setByteStride(stride);
    a->setCount(count);
    geometry->addAttribute(a);
    return a;
}

}  // namespace

RoundedRectangleMesh::RoundedRectangleMesh(float width, float height, float cornerRadius, Qt3DCore::QNode* parent)
    : Qt3DRender::QGeometryRenderer(parent), m_width(width), m_height(height), m_cornerRadius(cornerRadius) {
    const visual::RoundedPlaneMesh plane = visual::roundedPlane(width, height, cornerRadius);
    // Each vertex: position (3), normal (3), texture coordinate (2).
    constexpr uint kFloats = 8;
    // The bytes may start uninitialized because the loop writes all eight floats of each vertex.
    QByteArray vertices(static_cast<qsizetype>(plane.points.size() * kFloats * sizeof(float)), Qt::Uninitialized);
    auto* v = reinterpret_cast<float*>(vertices.data());
    for (std::size_t i = 0; i < plane.points.size(); ++i) {
        const auto [x, y] = plane.points[i];
        // Maps the centred x range to 0..1: for width 10, x = -5 gives 0 and x = 2.5 gives 0.75. A
        // zero size falls back to the middle instead of dividing by zero.
        const float u = width > 0 ? x / width + 0.5f : 0.5f;
        const float t = height > 0 ? y / height + 0.5f : 0.5f;
        const float vertex[kFloats] = {x, y, 0.0f, 0.0f, 0.0f, 1.0f, u, t};
        std::memcpy(v + i * kFloats, vertex, sizeof vertex);
        // Point 0 is the centre that the triangles share, not part of the outline.
        if (i > 0) m_outline << QPointF(x, y);
    }
    QByteArray indices(static_cast<qsizetype>(plane.triangles.size() * sizeof(std::uint32_t)), Qt::Uninitialized);
    std::memcpy(indices.data(), plane.triangles.data(), static_cast<std::size_t>(indices.size()));

    // The geometry belongs to this renderer and the buffers to the geometry, so they are deleted
    // together.
    auto* geometry = new Qt3DCore::QGeometry(this);
    auto* vertexBuffer = new Qt3DCore::QBuffer(geometry);
    vertexBuffer->setData(vertices);
    auto* indexBuffer = new Qt3DCore::QBuffer(geometry);
    indexBuffer->setData(indices);
    const auto count = static_cast<uint>(plane.points.size());
    constexpr uint stride = kFloats * sizeof(float);
    // Qt 3D computes the mesh's bounds from this attribute. Positions start at byte 0, normals at
    // 12 and texture coordinates at 24 of each 32-byte vertex.
    geometry->setBoundingVolumePositionAttribute(attribute(
        geometry, vertexBuffer, Qt3DCore::QAttribute::defaultPositionAttributeName(), 3, count, 0, stride));
    attribute(geometry, vertexBuffer, Qt3DCore::QAttribute::defaultNormalAttributeName(), 3, count,
              3 * sizeof(float), stride);
    attribute(geometry, vertexBuffer, Qt3DCore::QAttribute::defaultTextureCoordinateAttributeName(), 2, count,
              6 * sizeof(float), stride);
    auto* index = new Qt3DCore::QAttribute(geometry);
    index->setAttributeType(Qt3DCore::QAttribute::IndexAttribute);
    // Must match the 32-bit integers copied into the index buffer.
    index->setVertexBaseType(Qt3DCore::QAttribute::UnsignedInt);
    index->setBuffer(indexBuffer);
    // Counts indices, three to a triangle, not triangles.
    index->setCount(static_cast<uint>(plane.triangles.size()));
    geometry->addAttribute(index);

    setPrimitiveType(Qt3DRender::QGeometryRenderer::Triangles);
    setGeometry(geometry);
}

}  // namespace norvatek
