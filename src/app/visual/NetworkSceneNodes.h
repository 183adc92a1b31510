#pragma once
// The scene graph of the 3-D sentiment network, in Qt 3D: the grey root sphere (NetworkTree), the class
// spheres, their "positive" and "negative" groups and the counted words as labelled planes
// (NetworkBranch), 3-D text labels (TextNode) and thin cylinders from a node to its children (LineNode).
//
// A node is an entity with a transform; its geometry (a sphere or a plane with a named material) is made
// first as a NetworkGeometry and given to the node. Planes stand upright, facing the viewer. Each child's
// position is its parent's position plus an offset, and the child hangs under that parent, so it stands
// at the parent's place plus that position. The network is the dictionary the sentiment analysis writes
// (class name to {"positive", "negative", "sentiment", "PositiveNodes", "NegativeNodes"}).

#include <nlohmann/json.hpp>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <optional>
#include <vector>

namespace Qt3DCore {
class QEntity;
class QNode;
class QTransform;
}  // namespace Qt3DCore
namespace Qt3DRender {
class QMaterial;
}

namespace norvatek {

// What a scene node shows: a sphere of a radius, or a plane of a width and height with rounded corners.
struct NetworkGeometry {
    enum class Kind { Sphere, Plane };
    Kind kind = Kind::Sphere;
    QString name;
    double radius = 0.0;  // sphere
    double width = 0.0;   // plane
    double height = 0.0;  // plane
    double cornerRadius = 0.0;
    QColor diffuse;
    QColor specular;
};

// One requested node: a name, a size and the two colours of its material.
struct NetworkNodeEntry {
    std::optional<QString> name;
    float radius = 0.0f;  // absent counts as 0
    QColor diffuseColor;
    QColor specularColor;
};

// Scene-node helpers: a node's transform (made when missing) and its position under its parent.
Qt3DCore::QTransform* nodeTransform(Qt3DCore::QEntity* node);
QVector3D nodePosition(Qt3DCore::QEntity* node);
void setNodePosition(Qt3DCore::QEntity* node, QVector3D position);

class NetworkTree {
public:
    // The names of the network; their number sizes the root sphere.
    QStringList& getTreeArray() { return TreeDict; }
    // The root: a dark grey sphere of radius max(10, number of names) at the origin.
    Qt3DCore::QEntity* createNetworkTree(Qt3DCore::QNode* parent = nullptr);
    // Gives the node the geometry (mesh and material) and the position; returns it.
    static Qt3DCore::QEntity* nodeWithBranch(const NetworkGeometry& geometry, Qt3DCore::QEntity* node,
                                             QVector3D position);

private:
    QStringList TreeDict;
};

class NetworkBranch {
public:
    // The colours of the class spheres, and of groups and other leaves, by index modulo 7.
    static QColor siteColor(std::size_t index);
    static QColor generalColor(std::size_t index);

    void initGeometry(const std::vector<NetworkNodeEntry>& entries) {
        createSpheresGeometry(entries, BranchDict);
    }
    // One sphere (radius max(min(name length + 1, 6) / 2, entry radius)) or plane (width max(name length + 1,
    // entry radius), height 5) per entry. An entry without a name ends the list with the alert "Node names
    // missing" / "Please check Node names"; the geometries made before it stay. False then.
    static bool createSpheresGeometry(const std::vector<NetworkNodeEntry>& entries,
                                      std::vector<NetworkGeometry>& out);
    static bool createPlanesGeometry(const std::vector<NetworkNodeEntry>& entries,
                                     std::vector<NetworkGeometry>& out);
    static NetworkGeometry createNetworkBranchSphere(double radius, QColor diffuse, QColor specular);
    static NetworkGeometry createNetworkBranchPlane(double width, double height, QColor diffuse,
                                                    QColor specular);
    // One entry per key of the dictionary with radius 2m: in the site colours, or in green for the colour
    // key "positive", red for "negative" and the general colours otherwise.
    static void createGeneralSitesSpheresGeometry(const nlohmann::ordered_json& dictionary,
                                                  std::vector<NetworkNodeEntry>& out, double radiusMagnifier);
    static void createGeneralSpheresGeometry(const nlohmann::ordered_json& dictionary,
                                             std::vector<NetworkNodeEntry>& out, double radiusMagnifier,
                                             const QString& defaultColor);

    // Builds the classes, their two groups and their words under the parent; returns the parent.
    Qt3DCore::QEntity* createNetworkNodesSphere(const std::vector<NetworkGeometry>& spheres,
                                                Qt3DCore::QEntity* parent);
    // A line from the start node's centre to the end node, under the parent.
    static void linesDrawingFunc(Qt3DCore::QEntity* parent, Qt3DCore::QEntity* start, Qt3DCore::QEntity* end,
                                 QColor color);

    std::vector<NetworkGeometry> BranchDict;
    nlohmann::ordered_json m_NetDict = nlohmann::ordered_json::object();

private:
    void buildGroups(Qt3DCore::QEntity* classNode, const QString& className, double sphereRadius);
    void buildWords(Qt3DCore::QEntity* group, const nlohmann::ordered_json& words, const QString& groupName,
                    double groupAngle, QColor lineColor);
};

class TextNode {
public:
    // A label of the text in Arial 2 with the extrusion depth, centred across the parent and one text
    // height below its centre; returns the label node.
    static Qt3DCore::QEntity* drawText(Qt3DCore::QEntity* parent, const QString& text, double extrusionDepth);
};

class LineNode {
public:
    void setup(QVector3D lineStart, QVector3D lineEnd, double thickness, long radSegmentCount,
               Qt3DRender::QMaterial* material);
    // The cylinder from the start node's centre to the end point (given in the start node's frame); the
    // returned node is to be hung under the start node.
    Qt3DCore::QEntity* drawLine(Qt3DCore::QEntity* startNode);

    QVector3D lineStart;
    QVector3D lineEnd;
    double radius = 0.0;
    long radSegmentCount = 0;
    Qt3DRender::QMaterial* material = nullptr;
};

}  // namespace norvatek
