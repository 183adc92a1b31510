// The 3-D sentiment network: placement, sizes, colours and labels of its nodes, the alert for nameless
// entries, turning by drag and zooming by wheel, and the XML BIF text.

#include "app/visual/NetworkSceneNodes.h"
#include "app/visual/RoundedRectangleMesh.h"
#include "app/visual/VisualizationController.h"
#include "platform/Alert.h"

#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QExtrudedTextMesh>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/QSphereMesh>

#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

using namespace norvatek;
using Json = nlohmann::ordered_json;
using Qt3DCore::QEntity;

namespace {

// A file that cannot be opened yields an empty string, not an error here; the caller's parsing or
// comparison then fails.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/graphlayout/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Child entities in creation order, without labels and lines: the nodes of the network.
std::vector<QEntity*> nodesUnder(QEntity* parent) {
    // A node is told apart by its object name, which labels and lines leave empty.
    std::vector<QEntity*> out;
    for (auto* child : parent->childNodes())
        if (auto* e = qobject_cast<QEntity*>(child); e && !e->objectName().isEmpty()) out.push_back(e);
    return out;
}

// Searches direct children only and returns null if there is no match, so a group must be looked
// up under its class and a word under its group.
QEntity* nodeNamed(QEntity* parent, const QString& name) {
    for (auto* e : nodesUnder(parent))
        if (e->objectName() == name) return e;
    return nullptr;
}

double sphereRadius(QEntity* e) {
    const auto meshes = e->componentsOfType<Qt3DExtras::QSphereMesh>();
    // An entity without a sphere gives -1, which no expected radius equals.
    return meshes.isEmpty() ? -1 : meshes.front()->radius();
}

QColor diffuseOf(QEntity* e) {
    const auto materials = e->componentsOfType<Qt3DExtras::QPhongMaterial>();
    return materials.isEmpty() ? QColor() : materials.front()->diffuse();
}

// The lightness of every label's colour under `e`, at any depth.
std::vector<int> labelLightness(QEntity* e) {
    // Goes depth first: a child's own label, then those below it. The entity passed in is not
    // examined itself.
    std::vector<int> out;
    for (auto* child : e->childNodes())
        if (auto* node = qobject_cast<QEntity*>(child)) {
            if (!node->componentsOfType<Qt3DExtras::QExtrudedTextMesh>().isEmpty())
                out.push_back(diffuseOf(node).lightness());
            const auto below = labelLightness(node);
            out.insert(out.end(), below.begin(), below.end());
        }
    return out;
}

// Unlike labelLightness, this stays at the direct children, so a class's list does not contain the
// labels of its groups.
QStringList labelsUnder(QEntity* e) {
    QStringList out;
    for (auto* child : e->childNodes())
        if (auto* label = qobject_cast<QEntity*>(child))
            for (auto* mesh : label->componentsOfType<Qt3DExtras::QExtrudedTextMesh>()) out << mesh->text();
    return out;
}

// The plane's mesh sits on a child of the word's entity, not on the entity itself; the first one
// found is returned.
RoundedRectangleMesh* planeOf(QEntity* e) {
    for (auto* child : e->childNodes())
        if (auto* face = qobject_cast<QEntity*>(child))
            for (auto* mesh : face->componentsOfType<RoundedRectangleMesh>()) return mesh;
    return nullptr;
}

Json oneClass(const std::string& name, Json positive, Json negative) {
    // An ordered JSON object keeps its keys in the order of insertion. The counts and the
    // sentiment are the same whatever words are passed in.
    Json network = Json::object();
    network[name] = Json{{"positive", 3},
                         {"negative", 1},
                         {"sentiment", 0.5},
                         {"PositiveNodes", positive},
                         {"NegativeNodes", negative}};
    return network;
}

}  // namespace

TEST(NetworkViewer, OneClassStandsBelowTheRootWithItsGroupsByNameAndItsWordsOnPlanes) {
    platform::RecordingAlerts alerts;
    VisualizationController viewer;
    viewer.m_networkNodesDict = oneClass("Sentimental", Json{{"a", 1}, {"happy", 2}}, Json{{"sadly", 1}});
    viewer.sceneSetup();
    QEntity* root = viewer.geometryNode();
    EXPECT_EQ(sphereRadius(root), 10.0);
    QEntity* cls = nodeNamed(root, "Sentimental");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(sphereRadius(cls), 4.0);
    EXPECT_NEAR(nodePosition(cls).x(), 0.0, 1e-5);
    EXPECT_NEAR(nodePosition(cls).y(), -4.0, 1e-5);
    EXPECT_EQ(labelsUnder(cls), QStringList{"Sentimenta"});  // ten of eleven characters

    QEntity* positive = nodeNamed(cls, "positive");
    QEntity* negative = nodeNamed(cls, "negative");
    ASSERT_TRUE(positive && negative);
    EXPECT_EQ(sphereRadius(positive), 3.0);
    // The groups stand on opposite sides of their class along z, the positive one at -8 and the
    // negative one at +8.
    EXPECT_EQ(nodePosition(positive).z(), -8.0f);
    EXPECT_EQ(nodePosition(negative).z(), 8.0f);
    EXPECT_EQ(diffuseOf(positive), QColor(Qt::green));
    EXPECT_EQ(diffuseOf(negative), QColor(Qt::red));
    EXPECT_EQ(labelsUnder(positive), QStringList{"positive"});

    struct Word {
        QEntity* group;
        const char* name;
        float width;
    };
    // The expected widths go with the length of the word: one letter gives 2, five letters give 6,
    // while the height stays at 5.
    for (const Word& w : {Word{positive, "a", 2}, Word{positive, "happy", 6}, Word{negative, "sadly", 6}}) {
        QEntity* word = nodeNamed(w.group, w.name);
        ASSERT_NE(word, nullptr) << w.name;
        ASSERT_NE(planeOf(word), nullptr) << w.name;
        EXPECT_EQ(planeOf(word)->width(), w.width) << w.name;
        EXPECT_EQ(planeOf(word)->height(), 5.0f) << w.name;
        // The plane is drawn with its rounded corners: half the shorter side, none of the square's corners.
        const float radius = std::min(w.width, 5.0f) / 2;
        EXPECT_EQ(planeOf(word)->cornerRadius(), radius) << w.name;
        const QList<QPointF> outline = planeOf(word)->outline();
        // A plain rectangle would have four outline points; more than eight means that the corners
        // are really curved.
        EXPECT_GT(outline.size(), 8) << w.name;
        for (const QPointF& p : outline) {
            // How far the point lies beyond the centre of its corner's circle, with abs folding
            // all four corners into one. For "a" the radius is 1 and the centre (0, 1.5), so a
            // square corner at (1, 2.5) would give (1, 1), a distance of 1.41, and fail.
            const double cx = std::abs(p.x()) - (w.width / 2 - radius);
            const double cy = std::abs(p.y()) - (2.5 - radius);
            // Both are positive just in the corner regions; points along the straight sides have
            // nothing to prove.
            if (cx > 0 && cy > 0) {
                EXPECT_LE(std::hypot(cx, cy), radius + 1e-4) << w.name;
            }
        }
        EXPECT_EQ(labelsUnder(word), QStringList{w.name});
    }
    // Every label reads on the viewer's black background.
    const auto lightness = labelLightness(root);
    // One class, two groups and three words make at least six labels, which keeps the loop below
    // from passing on an empty list.
    EXPECT_GE(lightness.size(), 6u);
    for (const int l : lightness) EXPECT_GE(l, 200);
    EXPECT_TRUE(alerts.empty());
}

TEST(NetworkViewer, ShortNamesKeepTheirLabelsAndAnEmptyNetworkShowsTheRootAndLightOnly) {
    VisualizationController viewer;
    viewer.m_networkNodesDict = oneClass("Happy", Json::object(), Json::object());
    viewer.sceneSetup();
    QEntity* cls = nodeNamed(viewer.geometryNode(), "Happy");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(labelsUnder(cls), QStringList{"Happy"});
    // Without words the group is still there, only with no nodes under it.
    EXPECT_TRUE(nodesUnder(nodeNamed(cls, "positive")).empty());

    viewer.m_networkNodesDict = Json::object();
    // A second setup on the same viewer has to replace the first scene. If it added to it, the
    // class "Happy" and a second root and light would still be found.
    viewer.sceneSetup();
    EXPECT_TRUE(nodesUnder(viewer.geometryNode()).empty());
    EXPECT_EQ(viewer.sceneRoot()->childNodes().size(), 2) << "the root and the light";
}

TEST(NetworkViewer, ANamelessEntryStopsTheListWithAnAlertKeepingEarlierGeometries) {
    platform::RecordingAlerts alerts;
    // The nameless entry stands in the middle: the one before it must be kept, and the valid one
    // after it must not be reached.
    std::vector<NetworkNodeEntry> entries{{QStringLiteral("ab"), 0.0f, Qt::blue, Qt::white},
                                          {std::nullopt, 2.0f, Qt::red, Qt::white},
                                          {QStringLiteral("c"), 2.0f, Qt::red, Qt::white}};
    std::vector<NetworkGeometry> spheres;
    EXPECT_FALSE(NetworkBranch::createSpheresGeometry(entries, spheres));
    ASSERT_EQ(spheres.size(), 1u);
    // "ab" gets a radius of 1.5 although its entry carries 0.
    EXPECT_EQ(spheres[0].radius, 1.5);
    EXPECT_TRUE(alerts.contains("Node names missing", "Please check Node names"));
}

TEST(NetworkViewer, AHorizontalDragTurnsTheNetworkAndTheNextDragGoesOnAndTheWheelZooms) {
    VisualizationController viewer;
    viewer.m_networkNodesDict = oneClass("c", Json::object(), Json::object());
    viewer.sceneSetup();
    viewer.resize(600, 400);
    viewer.show();
    // The pointer reaches the 3-D window where the display offers OpenGL, else the view standing in for it.
    QWindow* window = viewer.sceneWindow();
    QWidget* scene = viewer.sceneView();
    if (window) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    const auto press = [&](QPoint at) {
        window ? QTest::mousePress(window, Qt::LeftButton, {}, at)
               : QTest::mousePress(scene, Qt::LeftButton, {}, at);
    };
    const auto move = [&](QPoint to) { window ? QTest::mouseMove(window, to) : QTest::mouseMove(scene, to); };
    const auto release = [&](QPoint at) {
        window ? QTest::mouseRelease(window, Qt::LeftButton, {}, at)
               : QTest::mouseRelease(scene, Qt::LeftButton, {}, at);
    };
    // A rotation can be reported about the downward axis with a positive angle. Flipping the sign
    // there gives one signed angle, in degrees, about the upward axis.
    auto rotationAboutY = [&] {
        float angle;
        QVector3D axis;
        nodeTransform(viewer.geometryNode())->rotation().getAxisAndAngle(&axis, &angle);
        return axis.y() < 0 ? -angle : angle;
    };
    // A drag of 90 points turns by 90 degrees. The second drag starts at x = 100 again and must
    // end at 180, so the earlier turn is kept. The two moves also catch offsets counted twice:
    // adding 45 and then 90 from the press would give 135.
    for (int turn = 1; turn <= 2; ++turn) {
        press(QPoint(100, 100));
        move(QPoint(145, 100));
        move(QPoint(190, 100));
        release(QPoint(190, 100));
        EXPECT_NEAR(viewer.currentAngle(), turn * std::numbers::pi / 2, 1e-9);
        EXPECT_NEAR(rotationAboutY(), turn * 90.0, 1e-3);
    }
    const double before = viewer.fieldOfView();
    // An angle delta of 240 is two notches of 120 on a common wheel, and the field of view narrows
    // by one for each.
    QWheelEvent wheel(QPointF(50, 50), scene->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The cast gives both branches a common type, as a window and a widget share only QObject as a
    // base for receiving events.
    QCoreApplication::sendEvent(window ? static_cast<QObject*>(window) : scene, &wheel);
    EXPECT_EQ(viewer.fieldOfView(), before - 2);
}

TEST(NetworkViewer, WritesTheNetworkAsWellFormedXmlBif) {
    const std::string prologue = VisualizationController::getBIFHeader();
    EXPECT_EQ(std::count(prologue.begin(), prologue.end(), '\n'), 16);
    EXPECT_NE(prologue.find("\n\t      <!ATTLIST BIF VERSION CDATA #REQUIRED>\n"), std::string::npos);
    EXPECT_NE(prologue.find("\n\t      <!ATTLIST VARIABLE TYPE (nature|decision|utility) \"nature\">\n"),
              std::string::npos);
    EXPECT_NE(prologue.find("( OUTCOME |  PROPERTY )* ) >"), std::string::npos);
    EXPECT_EQ(prologue.find("\t\t"), std::string::npos);

    VisualizationController viewer;
    // With no network assigned, the result is just an XML comment.
    EXPECT_EQ(viewer.toXMLBIF03(), "<!--No model built yet-->");
    viewer.m_networkNodesDict = Json::parse(readFixture("sentiment-network.json"));
    const std::string xml = viewer.toXMLBIF03();
    // sentiment-network.xml was read back with
    //   python3 -c "import xml.etree.ElementTree as E;
    //   E.parse('tests/fixtures/graphlayout/sentiment-network.xml')"
    // which found the two variables and twelve definitions.
    EXPECT_EQ(xml, readFixture("sentiment-network.xml"));
    pugi::xml_document document;
    // pugixml drops the document type declaration by default; the extra flag keeps it in the
    // parsed tree.
    ASSERT_TRUE(document.load_string(xml.c_str(), pugi::parse_default | pugi::parse_doctype));
    auto network = document.child("BIF").child("NETWORK");
    EXPECT_STREQ(network.child_value("NAME"), " Sentiment__Analysis ");
    // The parser resolves entities, so the plain ampersand and quotes here show that the name was
    // escaped correctly and once.
    EXPECT_STREQ(network.child("VARIABLE").child_value("NAME"), "Bücher & \"Hefte\"");
    int definitions = 0;
    for (auto d : network.children("DEFINITION")) {
        (void)d;
        ++definitions;
    }
    EXPECT_EQ(definitions, 2 + 4 + 6);  // per class, per group, per word

    struct Case {
        const char* text;
        const char* escaped;
    };
    // The first case depends on the order of replacement: if the ampersand came after the quote,
    // "&quot;" would turn into "&amp;quot;". Umlauts pass through unchanged.
    for (const Case& c : {Case{"a\"&<", "a&quot;&amp;&lt;"}, Case{"plain", "plain"},
                          Case{"x>'y", "x&gt;&apos;y"}, Case{"Grüße", "Grüße"}})
        EXPECT_EQ(VisualizationController::XMLNormalize(c.text), c.escaped);
}

TEST(NetworkViewer, TagTablesRepeatEverySeven) {
    // Index 7 wraps round to 0 and shares its size of 34, while 6 is the last entry before the
    // wrap. In the same way colour 10 is colour 3.
    EXPECT_EQ(VisualizationController::TagFontOfIndex(7).family(), "Helvetica");
    EXPECT_EQ(VisualizationController::TagFontOfIndex(7).pointSize(), 34);
    EXPECT_EQ(VisualizationController::TagFontOfIndex(0).pointSize(), 34);
    EXPECT_EQ(VisualizationController::TagFontOfIndex(6).pointSize(), 10);
    EXPECT_EQ(VisualizationController::TagColorOfIndex(10), QColor(Qt::white));
    EXPECT_EQ(VisualizationController::TagColorOfIndex(5), QColor(Qt::red));
}
