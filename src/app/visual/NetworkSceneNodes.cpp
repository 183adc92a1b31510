/*
 * Builds the entity tree of the network outwards from the root: class spheres, two groups per
 * class, and word planes. Names and colours become NetworkNodeEntry values, then NetworkGeometry
 * values, and nodeWithBranch turns each geometry into mesh, material and position on an entity.
 * createNetworkNodesSphere calls buildGroups for each class, which calls buildWords for each
 * group; m_NetDict must be filled before that walk, since the words are looked up there. At each
 * level the node gets its position before its line is drawn, because linesDrawingFunc reads the
 * position back from the node's transform.
 */
#include "app/visual/NetworkSceneNodes.h"

#include "app/visual/RoundedRectangleMesh.h"

#include "platform/Alert.h"
#include "visualwindows/Messages.h"
#include "visualwindows/VisualSizes.h"

#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QCylinderMesh>
#include <Qt3DExtras/QExtrudedTextMesh>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/QSphereMesh>

#include <QFont>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvatek {
namespace {

using Qt3DCore::QEntity;
using Json = nlohmann::ordered_json;

constexpr double kPi = std::numbers::pi;
const QColor kBrown = QColor::fromRgbF(0.6f, 0.4f, 0.2f);
const QColor kPurple = QColor::fromRgbF(0.5f, 0.0f, 0.5f);
const QColor kOrange = QColor::fromRgbF(1.0f, 0.5f, 0.0f);
// The extrusion of a label's letters.
constexpr double kLetterDepth = 0.1;
const QColor kDarkGray = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);

// Each call makes a fresh material, so a caller may change it, as drawText does with the ambient
// colour, without touching other nodes. It has no parent until addComponent gives it to an entity.
Qt3DExtras::QPhongMaterial* makeMaterial(QColor diffuse, QColor specular) {
    auto* material = new Qt3DExtras::QPhongMaterial;
    material->setDiffuse(diffuse);
    material->setSpecular(specular);
    // Keep the unlit side of a node in its own colour rather than black.
    material->setAmbient(diffuse.darker(300));
    return material;
}

// Reads the key as UTF-8; buildGroups turns the name back with toStdString, so a name must survive
// both ways unchanged to find its entry.
QString jsonKey(const std::string& key) {
    return QString::fromStdString(key);
}

// Names are measured in characters, as a person counts them.
int nameLength(const QString& name) {
    return static_cast<int>(name.toUcs4().size());
}

// Cuts by code point rather than by UTF-16 unit, so a character stored as a surrogate pair is
// never split. A count below zero gives an empty string, and one beyond the end gives the whole
// name.
QString firstCharacters(const QString& name, int count) {
    const auto characters = name.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             std::clamp(count, 0, static_cast<int>(characters.size())));
}

// Appends to out without clearing it, so a caller that wants only the new geometries passes an
// empty vector. The flag picks planes, 5 high with a width that depends on the name, or spheres.
bool createGeometries(const std::vector<NetworkNodeEntry>& entries, std::vector<NetworkGeometry>& out,
                      bool planes) {
    for (const auto& entry : entries) {
        if (!entry.name) {
            platform::alert(visualmsg::kNodeNamesMissing, visualmsg::kCheckNodeNames);
            return false;
        }
        const int length = nameLength(*entry.name);
        NetworkGeometry geometry =
            planes ? NetworkBranch::createNetworkBranchPlane(visual::planeWidth(length, entry.radius), 5.0,
                                                             entry.diffuseColor, entry.specularColor)
                   : NetworkBranch::createNetworkBranchSphere(visual::sphereRadius(length, entry.radius),
                                                              entry.diffuseColor, entry.specularColor);
        geometry.name = *entry.name;
        out.push_back(geometry);
    }
    return true;
}

}  // namespace

// Returns the first transform found, so position reads and writes share one component. A new
// transform is adopted by the node through addComponent.
Qt3DCore::QTransform* nodeTransform(QEntity* node) {
    const auto transforms = node->componentsOfType<Qt3DCore::QTransform>();
    if (!transforms.isEmpty()) return transforms.front();
    auto* transform = new Qt3DCore::QTransform;
    node->addComponent(transform);
    return transform;
}

// The result is relative to the node's parent, not to the scene. Even this read adds a transform
// to a node that has none.
QVector3D nodePosition(QEntity* node) {
    return nodeTransform(node)->translation();
}
void setNodePosition(QEntity* node, QVector3D position) {
    nodeTransform(node)->setTranslation(position);
}

// ---- Root ----

QEntity* NetworkTree::createNetworkTree(Qt3DCore::QNode* parent) {
    auto* root = new QEntity(parent);
    // The number of names is read once here, so TreeDict must be filled before the root is made;
    // later names do not resize the sphere.
    const double radius = visual::rootRadius(static_cast<std::size_t>(TreeDict.size()));
    return nodeWithBranch(NetworkBranch::createNetworkBranchSphere(radius, kDarkGray, Qt::white), root, {});
}

// Meant for a fresh node: each call adds a mesh and a material, and nothing removes earlier ones.
QEntity* NetworkTree::nodeWithBranch(const NetworkGeometry& geometry, QEntity* node, QVector3D position) {
    node->setObjectName(geometry.name);
    if (geometry.kind == NetworkGeometry::Kind::Sphere) {
        auto* mesh = new Qt3DExtras::QSphereMesh;
        mesh->setRadius(static_cast<float>(geometry.radius));
        mesh->setRings(24);
        mesh->setSlices(24);
        node->addComponent(mesh);
        node->addComponent(makeMaterial(geometry.diffuse, geometry.specular));
    } else {
        // The rounded plane stands upright, facing the viewer; it hangs on a child so that the node keeps
        // its own transform for its position and its children.
        auto* face = new QEntity(node);
        face->addComponent(new RoundedRectangleMesh(static_cast<float>(geometry.width),
                                                    static_cast<float>(geometry.height),
                                                    static_cast<float>(geometry.cornerRadius)));
        face->addComponent(makeMaterial(geometry.diffuse, geometry.specular));
    }
    setNodePosition(node, position);
    return node;
}

// ---- Geometries and entries ----

QColor NetworkBranch::siteColor(std::size_t index) {
    const QColor colors[] = {Qt::blue, Qt::cyan, kBrown, Qt::yellow, kPurple, kOrange, Qt::magenta};
    // The divisor must equal the array's length. Colours repeat from the eighth entry: index 9
    // gives 9 % 7 = 2, brown.
    return colors[index % 7];
}

// Green and red must stay first: buildGroups relies on indices 0 and 1 to colour the "positive"
// and "negative" spheres like their lines.
QColor NetworkBranch::generalColor(std::size_t index) {
    const QColor colors[] = {Qt::green, Qt::red, kBrown, Qt::yellow, Qt::blue, kOrange, kPurple};
    return colors[index % 7];
}

bool NetworkBranch::createSpheresGeometry(const std::vector<NetworkNodeEntry>& entries,
                                          std::vector<NetworkGeometry>& out) {
    return createGeometries(entries, out, false);
}

bool NetworkBranch::createPlanesGeometry(const std::vector<NetworkNodeEntry>& entries,
                                         std::vector<NetworkGeometry>& out) {
    return createGeometries(entries, out, true);
}

NetworkGeometry NetworkBranch::createNetworkBranchSphere(double radius, QColor diffuse, QColor specular) {
    NetworkGeometry g;
    g.kind = NetworkGeometry::Kind::Sphere;
    g.radius = radius;
    g.diffuse = diffuse;
    g.specular = specular;
    return g;
}

NetworkGeometry NetworkBranch::createNetworkBranchPlane(double width, double height, QColor diffuse,
                                                        QColor specular) {
    NetworkGeometry g;
    g.kind = NetworkGeometry::Kind::Plane;
    g.width = width;
    g.height = height;
    // Half the shorter side is the largest radius that fits: 12 by 5 gives 2.5 and fully round
    // ends, while 3 by 5 gives 1.5.
    g.cornerRadius = std::min(width, height) / 2;
    g.diffuse = diffuse;
    g.specular = specular;
    return g;
}

// Keys keep their insertion order in an ordered_json, so a class's colour follows its place in the
// dictionary. Anything but an object, null included, adds no entries.
void NetworkBranch::createGeneralSitesSpheresGeometry(const Json& dictionary,
                                                      std::vector<NetworkNodeEntry>& out,
                                                      double radiusMagnifier) {
    if (!dictionary.is_object()) return;
    std::size_t index = 0;
    for (const auto& [key, value] : dictionary.items())
        out.push_back({jsonKey(key), float(2 * radiusMagnifier), siteColor(index++), Qt::white});
}

// The colour key applies to the whole dictionary: "positive" makes every entry green and
// "negative" every entry red. With another key, such as "General", the colour changes from entry
// to entry.
void NetworkBranch::createGeneralSpheresGeometry(const Json& dictionary, std::vector<NetworkNodeEntry>& out,
                                                 double radiusMagnifier, const QString& defaultColor) {
    if (!dictionary.is_object()) return;
    std::size_t index = 0;
    for (const auto& [key, value] : dictionary.items()) {
        const QColor color = defaultColor == QLatin1String("positive")   ? QColor(Qt::green)
                             : defaultColor == QLatin1String("negative") ? QColor(Qt::red)
                                                                         : generalColor(index);
        out.push_back({jsonKey(key), float(2 * radiusMagnifier), color, Qt::white});
        ++index;
    }
}

// ---- Placement ----

QEntity* NetworkBranch::createNetworkNodesSphere(const std::vector<NetworkGeometry>& spheres,
                                                 QEntity* parent) {
    const QVector3D p = nodePosition(parent);
    const double n = static_cast<double>(spheres.size());
    // The ring grows with the number of classes, which keeps the arc between neighbours at 2 * pi
    // * 4, about 25 units, however many there are.
    const double r1 = 4 * n;
    for (std::size_t k = 0; k < spheres.size(); ++k) {
        const NetworkGeometry& sphere = spheres[k];
        // The first class stands straight below the parent and the rest follow counter-clockwise.
        // With four classes around the origin the radius is 16, so k = 1 has the angle 2 * pi and
        // stands at (16, 0, 0). An empty list never reaches the division by n.
        const double theta = 3 * kPi / 2 + static_cast<double>(k) * 2 * kPi / n;
        auto* classNode = new QEntity;
        NetworkTree::nodeWithBranch(
            sphere, classNode,
            QVector3D(float(p.x() + r1 * std::cos(theta)), float(p.y() + r1 * std::sin(theta)), 0));
        // Class labels keep their first ten characters.
        TextNode::drawText(classNode, firstCharacters(sphere.name, std::min(nameLength(sphere.name), 10)),
                           2 * sphere.radius);
        classNode->setParent(parent);
        linesDrawingFunc(parent, parent, classNode, Qt::black);
        // The whole name is passed on, not the shortened label, because it is the key into
        // m_NetDict.
        buildGroups(classNode, sphere.name, sphere.radius);
    }
    return parent;
}

// The contains test keeps operator[] from inserting an empty entry for an unknown class. Such a
// class gets a null node: both groups are still drawn, but without words.
void NetworkBranch::buildGroups(QEntity* classNode, const QString& className, double) {
    // The groups come in a fixed order, "positive" then "negative": green below the class, red beside it.
    const Json& node =
        m_NetDict.contains(className.toStdString()) ? m_NetDict[className.toStdString()] : Json();
    // Only the two keys matter here, since the entries are made from keys alone; the values are
    // not read.
    Json groups = Json::object();
    groups["positive"] = node;
    groups["negative"] = node;
    std::vector<NetworkNodeEntry> entries;
    createGeneralSpheresGeometry(groups, entries, 1, QStringLiteral("General"));
    std::vector<NetworkGeometry> groupSpheres;
    createSpheresGeometry(entries, groupSpheres);

    const QVector3D u = nodePosition(classNode);
    const double a = static_cast<double>(groupSpheres.size());
    const double r2 = 4 * a;
    for (std::size_t j = 0; j < groupSpheres.size(); ++j) {
        const NetworkGeometry& sphere = groupSpheres[j];
        // Two groups give a = 2 and r2 = 8, a quarter turn apart. For a class at (16, 0, 0),
        // "positive" gets the position (16, -8, -8) and "negative" (24, 0, 8), both in the class's
        // own frame.
        const double phi = 3 * kPi / 2 + static_cast<double>(j) * kPi / a;
        const bool positive = sphere.name == QLatin1String("positive");
        auto* group = new QEntity;
        NetworkTree::nodeWithBranch(sphere, group,
                                    QVector3D(float(u.x() + r2 * std::cos(phi)),
                                              float(u.y() + r2 * std::sin(phi)), float(positive ? -r2 : r2)));
        group->setParent(classNode);
        const QColor lineColor = positive ? QColor(Qt::green) : QColor(Qt::red);
        TextNode::drawText(group, sphere.name, 2 * sphere.radius);
        linesDrawingFunc(classNode, classNode, group, lineColor);
        const char* wordsKey = positive ? "PositiveNodes" : "NegativeNodes";
        // The const operator[] requires an existing key, hence the test first; without the key an
        // empty object yields no words.
        const Json words = node.is_object() && node.contains(wordsKey) ? node[wordsKey] : Json::object();
        buildWords(group, words, sphere.name, phi, lineColor);
    }
}

// The group name doubles as the colour key, so all planes of a group share one colour. The group's
// own angle is where the words' polar angle begins.
void NetworkBranch::buildWords(QEntity* group, const Json& words, const QString& groupName, double groupAngle,
                               QColor lineColor) {
    std::vector<NetworkNodeEntry> entries;
    createGeneralSpheresGeometry(words, entries, 1, groupName);
    std::vector<NetworkGeometry> planes;
    createPlanesGeometry(entries, planes);
    const QVector3D g = nodePosition(group);
    const double b = static_cast<double>(planes.size());
    const double r3 = 4 * b;
    // The words lie on a sphere of radius r3 around the group's position: alpha is the angle from
    // the z axis, psi the angle about it, and both advance by pi / b per word. With two words in
    // the positive group, r3 is 8 and the offsets are (0, 8, 0), then (0, 0, 8).
    double alpha = groupAngle;
    double psi = 3 * kPi / 2;
    for (const auto& plane : planes) {
        auto* word = new QEntity;
        NetworkTree::nodeWithBranch(plane, word,
                                    QVector3D(float(g.x() + r3 * std::sin(alpha) * std::cos(psi)),
                                              float(g.y() + r3 * std::sin(alpha) * std::sin(psi)),
                                              float(g.z() + r3 * std::cos(alpha))));
        alpha += kPi / b;
        psi += kPi / b;
        // Depth 0 gives flat letters at z = 0 of the word's frame; unlike class labels, words are
        // shown uncut.
        TextNode::drawText(word, plane.name, 0.0);
        linesDrawingFunc(group, group, word, lineColor);
        word->setParent(group);
    }
}

// Callers pass the same node as parent and start. The end node's position must be in the start
// node's frame, which holds because the end hangs under the start.
void NetworkBranch::linesDrawingFunc(QEntity* parent, QEntity* start, QEntity* end, QColor color) {
    LineNode line;
    line.setup(nodePosition(start), nodePosition(end), 0.2, 6, makeMaterial(color, Qt::white));
    line.drawLine(start)->setParent(parent);
}

// ---- Labels and lines ----

QEntity* TextNode::drawText(QEntity* parent, const QString& text, double extrusionDepth) {
    auto* label = new QEntity(parent);
    auto* mesh = new Qt3DExtras::QExtrudedTextMesh;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(2.0);
    mesh->setFont(font);
    // The depth places the label; the letters themselves stay thin, since deep letters seen at an angle
    // run into one another and cannot be read.
    mesh->setDepth(static_cast<float>(std::min(extrusionDepth, kLetterDepth)));
    mesh->setText(text);
    label->addComponent(mesh);
    // Light on the viewer's black background, and lit from within so that the side turned away from the
    // lights reads as well (black letters could not be seen there).
    auto* material = makeMaterial(Qt::white, Qt::white);
    material->setAmbient(QColor(200, 200, 200));
    label->addComponent(material);
    // The text mesh is the outline of the text as a painter path lays it out, y turned upwards; its
    // extent is computed later by the renderer, so it is measured here the same way.
    QPainterPath outline;
    outline.addText(0, 0, font, text);
    const QRectF box = outline.boundingRect();
    // Painter paths count y downwards, so negating swaps the roles: the box's bottom becomes the
    // minimum and its top the maximum.
    const QVector3D min(float(box.left()), float(-box.bottom()), 0);
    const QVector3D max(float(box.right()), float(-box.top()), float(extrusionDepth));
    // The full depth counts here, not the thin one of the letters: a sphere of radius 3 passes 6,
    // so a label 10 wide and 2 high goes to (-5, -2, 1.5).
    setNodePosition(label, QVector3D((min.x() - max.x()) / 2, min.y() - max.y(), float(extrusionDepth / 4)));
    return label;
}

void LineNode::setup(QVector3D start, QVector3D end, double thickness, long segments,
                     Qt3DRender::QMaterial* lineMaterial) {
    lineStart = start;
    lineEnd = end;
    radius = thickness;
    radSegmentCount = segments;
    material = lineMaterial;
}

QEntity* LineNode::drawLine(QEntity*) {
    // The line starts at the centre of the node it hangs under and runs to the end point, which lies in
    // that node's frame; its length is the distance between the two there.
    const QVector3D direction = lineEnd;
    const float length = static_cast<float>(std::sqrt(static_cast<float>(direction.lengthSquared())));
    auto* line = new QEntity;
    auto* aim = new Qt3DCore::QTransform;
    // A cylinder mesh lies along y, centred on its origin. The child entity shifts it by half its
    // length so that one end sits at the start, and this outer rotation then swings it towards the
    // end point. Both on one transform would rotate first and shift along the unrotated y axis.
    aim->setRotation(QQuaternion::rotationTo(QVector3D(0, 1, 0), direction));
    line->addComponent(aim);
    auto* cylinder = new QEntity(line);
    auto* mesh = new Qt3DExtras::QCylinderMesh;
    mesh->setRadius(static_cast<float>(radius));
    mesh->setLength(length);
    mesh->setSlices(static_cast<int>(radSegmentCount));
    cylinder->addComponent(mesh);
    if (material) cylinder->addComponent(material);
    auto* offset = new Qt3DCore::QTransform;
    offset->setTranslation(QVector3D(0, length / 2, 0));
    cylinder->addComponent(offset);
    return line;
}

}  // namespace norvatek
