/*
 * Checks the county at three stages: what the builder makes of the JSON description, the committed
 * files, and the prefab running in an engine. The CountyGenerated tests share one build and read
 * its prefab, places and road graph. Its geometry tests flatten the prefab's object tree into
 * lists of rectangles, then turn points into each rectangle's own frame to see what lies inside
 * it. The bad description cases each change one entry and expect a refusal. The CountyTemplate
 * tests use the committed prefab, not the shared build, so they show a builder change only once
 * the files are generated again.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/physics/box_collider.hpp"
#include "support/read_text.hpp"
#include "support/temp_assets.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_route.hpp"
#include "world/traffic_spawner.hpp"
#include "worldgen/county_builder.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;

using testing::ReadText;

// Parses the file afresh on each call, so a caller may alter its copy without touching another
// test's.
json Description() {
    return json::parse(ReadText(kAssets / "world" / "county.json"));
}

// The county is built once for the suite and shared through static members, so a test must leave
// result_ as it found it. A failed build is only recorded in SetUpTestSuite; SetUp then fails each
// test with the builder's message before its body can read a half-filled result.
class CountyGenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        result_ = new CountyBuilder::Result;
        ok_ = CountyBuilder::BuildFile(kAssets / "world" / "county.json", *result_, error);
        error_ = error;
    }
    static void TearDownTestSuite() { delete result_; }
    void SetUp() override { ASSERT_TRUE(ok_) << error_; }

    static inline CountyBuilder::Result* result_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string error_;
};

// The texts are compared inside EXPECT_TRUE, so a mismatch prints the short message instead of two
// whole files.
TEST_F(CountyGenerated, CommittedFilesAreUpToDate) {
    // Run build-*/county_gen after changing assets/world/county.json or the builder.
    EXPECT_TRUE(CountyBuilder::PrefabText(result_->prefab) ==
                ReadText(kAssets / "prefabs" / "county.json"))
        << "assets/prefabs/county.json is stale";
    EXPECT_TRUE(CountyBuilder::PlacesText(result_->places) ==
                ReadText(kAssets / "world" / "places.json"))
        << "assets/world/places.json is stale";
}

// The byte comparison with the committed files only makes sense if the builder is repeatable.
// Anything that varies between runs, such as an unstable order, would show up here as a difference
// between two builds in one process.
TEST_F(CountyGenerated, SameDescriptionGivesSameBytes) {
    CountyBuilder::Result again;
    std::string error;
    ASSERT_TRUE(CountyBuilder::Build(Description(), again, error)) << error;
    EXPECT_EQ(CountyBuilder::PrefabText(again.prefab), CountyBuilder::PrefabText(result_->prefab));
}

// Tries all 64 ordered pairs of the eight places, so a link that works in one direction only is
// caught. A place is also paired with itself, which means ShortestPath must give a non-empty path
// when both ends are the same node.
TEST_F(CountyGenerated, EveryPlaceIsReachableByRoadFromEveryOther) {
    const RoadGraph& graph = result_->graph;
    const json& places = result_->places.at("places");
    ASSERT_EQ(places.size(), 8u);
    for (const json& from : places) {
        for (const json& to : places) {
            // A place's node in the graph carries the place's name with "Bay" added; a negative
            // index fails the test.
            const int a = graph.Find(from.at("name").get<std::string>() + "Bay");
            const int b = graph.Find(to.at("name").get<std::string>() + "Bay");
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            EXPECT_FALSE(graph.ShortestPath(a, b).empty())
                << from.at("name") << " -> " << to.at("name");
        }
    }
}

TEST_F(CountyGenerated, FileIsSmallEnough) {
    EXPECT_LT(CountyBuilder::PrefabText(result_->prefab).size(), 3u * 1024 * 1024);
}

// The footprints of everything solid a truck cannot drive through, as rotated rectangles.
struct Footprint {
    std::string name;
    // Centre and half extents in metres on the ground plane; height plays no part.
    float x, z, halfW, halfD, yawRadians;
    // Turns the offset from the centre back by the yaw, then compares it with the half extents.
    // With a yaw of 90 degrees, halfW 2 and halfD 6, a point 5 m along x becomes localX 0 and
    // localZ 5, so it is inside. A point exactly on an edge counts as outside.
    bool Contains(float px, float pz) const {
        const float dx = px - x, dz = pz - z;
        const float c = std::cos(yawRadians), s = std::sin(yawRadians);
        const float localX = dx * c - dz * s;
        const float localZ = dx * s + dz * c;
        return std::abs(localX) < halfW && std::abs(localZ) < halfD;
    }
};

// Walks the tree and picks solids by object name, so a new kind of solid is ignored until its name
// is added here. Positions are used as written, with no parent offset or rotation added, which is
// right only while the groups above leave their children in world coordinates. The furniture flag
// adds the thin things beside the road, and must be passed down to reach nested objects.
void CollectSolids(const json& object, std::vector<Footprint>& out, bool furniture = false) {
    const std::string name = object.value("name", "");
    if (name == "Building" || name == "Wall" || name == "Container" || name == "Tower" ||
        (furniture && (name == "LampPost" || name == "Trunk" || name == "SignPost" ||
                       name == "Fountain" || name == "GatePost"))) {
        // The first component has to be the one with the size; a solid without it throws and fails
        // the test.
        const json& size = object.at("components").at(0).at("size");
        const json& pos = object.at("position");
        const float yaw = object.contains("rotation") ? object["rotation"][1].get<float>() : 0.0f;
        out.push_back({name, pos[0].get<float>(), pos[2].get<float>(), size[0].get<float>() * 0.5f,
                       size[2].get<float>() * 0.5f, yaw * kPi / 180.0f});
    }
    for (const json& child : object.value("children", json::array())) {
        CollectSolids(child, out, furniture);
    }
}

TEST_F(CountyGenerated, RouteCheckpointsFollowRoadsAndEndInTheBay) {
    std::vector<Footprint> solids;
    CollectSolids(result_->prefab.at("objects").at(0), solids);
    // Without this an empty list, say after a rename, would let each leg pass unchecked.
    ASSERT_GT(solids.size(), 100u);
    const json& table = result_->places;
    ASSERT_EQ(table.at("routes").size(), 15u);
    for (const json& route : table.at("routes")) {
        const std::string label =
            route.at("from").get<std::string>() + " -> " + route.at("to").get<std::string>();
        const json* start = nullptr;
        const json* end = nullptr;
        for (const json& p : table.at("places")) {
            if (p.at("name") == route.at("from"))
                start = &p;
            if (p.at("name") == route.at("to"))
                end = &p;
        }
        ASSERT_TRUE(start && end) << label;
        const json& points = route.at("checkpoints");
        ASSERT_GE(points.size(), 2u) << label;
        // The last checkpoint must equal the bay's position exactly, as JSON values and with no
        // tolerance.
        EXPECT_EQ(points.back(), end->at("bay").at("position")) << label;
        // Straight legs from the start bay through every checkpoint: none crosses a building,
        // wall or container, so the guidance arrow always points along a road.
        json previous = start->at("bay").at("position");
        for (const json& point : points) {
            const float x0 = previous[0], z0 = previous[2], x1 = point[0], z1 = point[2];
            const float length = std::hypot(x1 - x0, z1 - z0);
            // Samples the leg every half metre: a 10 m leg gives 21 points, from t = 0 to t = 10.
            // A solid thinner than that can fall between two samples.
            for (float t = 0; t <= length; t += 0.5f) {
                // When two points coincide the length is 0 and only t = 0 is tried. The lower
                // bound on the divisor avoids 0/0, whose NaN would make Contains answer false
                // whatever stood there.
                const float px = x0 + (x1 - x0) * t / std::max(length, 1e-3f);
                const float pz = z0 + (z1 - z0) * t / std::max(length, 1e-3f);
                for (const Footprint& f : solids) {
                    ASSERT_FALSE(f.Contains(px, pz))
                        << label << ": leg to " << point << " passes through a " << f.name << " at "
                        << px << "," << pz;
                }
            }
            previous = point;
        }
    }
}

// Unlike the checkpoint legs, which are tested as bare lines, these paths are given a width and
// are also tested against lamp posts, trunks and other furniture.
TEST_F(CountyGenerated, LanesAndWalkwaysRunClearOfEverythingSolid) {
    std::vector<Footprint> solids;
    CollectSolids(result_->prefab.at("objects").at(0), solids, true);
    int routes = 0;
    for (const json& group : result_->prefab["objects"][0]["children"]) {
        if (group.value("name", "") != "Routes")
            continue;
        for (const json& route : group.at("children")) {
            ++routes;
            const json& c = route.at("components").at(0);
            // Half a car's width, or a walker's.
            const float margin = c.at("pedestrian").get<bool>() ? 0.3f : 1.0f;
            const json& pts = c.at("points");
            for (size_t i = 0; i < pts.size(); ++i) {
                const json& a = pts[i];
                // The index wraps, so the leg from the last point back to the first is tested too:
                // four points make four legs.
                const json& b = pts[(i + 1) % pts.size()];
                const float x0 = a[0], z0 = a[2], x1 = b[0], z1 = b[2];
                const float length = std::hypot(x1 - x0, z1 - z0);
                for (float t = 0; t <= length; t += 0.5f) {
                    const float px = x0 + (x1 - x0) * t / length;
                    const float pz = z0 + (z1 - z0) * t / length;
                    // Taken by value on purpose of the margin: growing a reference would widen the
                    // shared rectangle again at each sample.
                    for (Footprint f : solids) {
                        f.halfW += margin;
                        f.halfD += margin;
                        ASSERT_FALSE(f.Contains(px, pz)) << route.at("name") << " runs into a "
                                                         << f.name << " at " << px << "," << pz;
                    }
                }
            }
        }
    }
    // Fails if the Routes group is renamed or emptied, when the loops above would have nothing to
    // check.
    EXPECT_GE(routes, 18);
}

// A painted or built piece of the county, flattened out of its groups.
struct Placed {
    std::string name;
    // The yaw is in radians, though the prefab stores degrees. The sizes below are full sizes, not
    // halves as in Footprint.
    float x, y, z, yawRadians;
    float width, height, depth;
};

// Takes each object that has both components and a position, and only descends through the others.
// The first component of such an object must have a size, or at() throws. As in CollectSolids,
// positions are read as world coordinates.
void CollectPlaced(const json& object, std::vector<Placed>& out) {
    if (object.contains("components") && object.contains("position")) {
        const json& size = object.at("components").at(0).at("size");
        const json& pos = object.at("position");
        const float yaw = object.contains("rotation") ? object["rotation"][1].get<float>() : 0.0f;
        out.push_back({object.value("name", ""), pos[0].get<float>(), pos[1].get<float>(),
                       pos[2].get<float>(), yaw * kPi / 180.0f, size[0].get<float>(),
                       size[1].get<float>(), size[2].get<float>()});
    }
    for (const json& child : object.value("children", json::array())) {
        CollectPlaced(child, out);
    }
}

TEST_F(CountyGenerated, SignLetteringStaysOnTheFaceOfItsBoard) {
    std::vector<Placed> pieces;
    CollectPlaced(result_->prefab.at("objects").at(0), pieces);
    int boards = 0;
    for (const Placed& board : pieces) {
        if (board.name != "SignBoard" && board.name != "DirectionSign") {
            continue;
        }
        ++boards;
        int strokes = 0;
        for (const Placed& letter : pieces) {
            // A stroke belongs to a board by name and by lying within 4 m of it on the ground. Two
            // boards of the same kind closer than that would claim each other's strokes and fail
            // the checks below.
            if (letter.name != board.name + "Letter" ||
                std::hypot(letter.x - board.x, letter.z - board.z) > 4.0f) {
                continue;
            }
            ++strokes;
            // Into the board's frame: x across its face, z out of its back.
            const float dx = letter.x - board.x, dz = letter.z - board.z;
            const float c = std::cos(board.yawRadians), s = std::sin(board.yawRadians);
            const float across = dx * c - dz * s;
            const float back = dx * s + dz * c;
            // The stroke's far edge must stay within the board's half width: on a 3 m board, a 0.2
            // m stroke centred at 1.35 reaches 1.45, within 1.5. The extra millimetre absorbs
            // float rounding.
            EXPECT_LE(std::abs(across) + letter.width * 0.5f, board.width * 0.5f + 1e-3f)
                << board.name << " at " << board.x << "," << board.z;
            EXPECT_LE(std::abs(letter.y - board.y) + letter.height * 0.5f,
                      board.height * 0.5f + 1e-3f)
                << board.name << " at " << board.x << "," << board.z;
            EXPECT_LT(back, 0.0f) << board.name << ": lettering behind the board";
        }
        // The border's four strokes and at least a letter's.
        EXPECT_GT(strokes, 6) << board.name << " at " << board.x << "," << board.z;
    }
    // Each place's board at its gate, and each direction sign.
    const json description = Description();
    // Ties the number of boards to the description, so both a missing and a surplus board fail.
    EXPECT_EQ(boards,
              static_cast<int>(description.at("places").size() + description.at("signs").size()));
}

// Compares two separate outputs of the builder, the painted pieces in the prefab and the bay's
// position, yaw and size in the places table, which must agree for each place.
TEST_F(CountyGenerated, EachBayIsPaintedWhereTheLevelsParkingZoneLies) {
    std::vector<Placed> pieces;
    CollectPlaced(result_->prefab.at("objects").at(0), pieces);
    for (const json& place : result_->places.at("places")) {
        const std::string name = place.at("name");
        const json& bay = place.at("bay");
        const float bx = bay["position"][0], bz = bay["position"][2];
        const float yaw = bay["yaw"].get<float>() * kPi / 180.0f;
        const float halfW = bay["size"][0].get<float>() * 0.5f;
        const float halfL = bay["size"][1].get<float>() * 0.5f;
        int lines = 0, letter = 0;
        for (const Placed& p : pieces) {
            if (p.name != "BayLine" && p.name != "BayLetter") {
                continue;
            }
            // Into the bay's frame, and the piece's reach along it (it lies square to the bay).
            const float dx = p.x - bx, dz = p.z - bz;
            const float c = std::cos(yaw), s = std::sin(yaw);
            const float across = dx * c - dz * s, along = dx * s + dz * c;
            // Leaves out paint that belongs to other bays. The extra metre keeps in a line that is
            // slightly misplaced, so it fails the edge check instead of being skipped.
            if (std::abs(across) > halfW + 1 || std::abs(along) > halfL + 1) {
                continue;
            }
            // The sine is near 0 for a piece lying along the bay and near 1 for one turned a
            // quarter, which swaps its width and depth. A piece 12 wide and 0.1 deep, turned so,
            // reaches 0.05 across and 6 along, which suits the side of a bay 12 m long.
            const bool turned = std::abs(std::sin(p.yawRadians - yaw)) > 0.5f;
            const float reachAcross = (turned ? p.depth : p.width) * 0.5f;
            const float reachAlong = (turned ? p.width : p.depth) * 0.5f;
            if (p.name == "BayLine") {
                ++lines;
                // Each line is one edge of the bay: on it, and as long as that edge.
                const bool side = std::abs(std::abs(across) - halfW) < 0.05f;
                const bool end = std::abs(std::abs(along) - halfL) < 0.05f;
                // Exactly one must hold: a line on neither edge is misplaced, and one centred on
                // both sits at a corner.
                EXPECT_TRUE(side != end) << name << ": a bay line off the bay's edge";
                EXPECT_NEAR(side ? reachAlong : reachAcross, side ? halfL : halfW, 0.15f) << name;
                EXPECT_NEAR(side ? along : across, 0.0f, 0.05f) << name << ": a line off centre";
            } else {
                ++letter;
                // Letters get no tolerance: their outer edge must lie within the bay's half width
                // and half length.
                EXPECT_LE(std::abs(across) + reachAcross, halfW) << name << ": paint off the bay";
                EXPECT_LE(std::abs(along) + reachAlong, halfL) << name << ": paint off the bay";
            }
        }
        EXPECT_EQ(lines, 4) << name;
        EXPECT_GE(letter, 2) << name << ": no letter painted in the bay";
    }
}

// Sums the shoelace terms, which give twice the signed area; only the sign matters. The loop
// (0,0), (0,10), (10,10), (10,0) in x and z gives 0 - 100 - 100 + 0 = -200, negative because it
// runs clockwise with x to the right and z up the page. A loop with its points reversed gives +200
// and fails.
TEST_F(CountyGenerated, CarLoopsRunClockwiseSoTheyNeverCross) {
    int loops = 0;
    for (const json& group : result_->prefab["objects"][0]["children"]) {
        if (group.value("name", "") != "Routes")
            continue;
        for (const json& route : group.at("children")) {
            const json& c = route.at("components").at(0);
            if (c.at("pedestrian").get<bool>())
                continue;
            ++loops;
            float area = 0;
            const json& pts = c.at("points");
            for (size_t i = 0; i < pts.size(); ++i) {
                const json& p = pts[i];
                const json& q = pts[(i + 1) % pts.size()];
                area +=
                    p[0].get<float>() * q[2].get<float>() - q[0].get<float>() * p[2].get<float>();
            }
            EXPECT_LT(area, 0) << route.at("name");
        }
    }
    // Keeps the test from passing with no car loops found.
    EXPECT_GE(loops, 8);
}

struct BadCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* what;     // the case's name
    const char* pointer;  // JSON pointer to replace
    // Parsed as JSON before use, so a string needs its own quotes inside the literal, while 7
    // stands for a number.
    const char* value;
    const char* expected;  // in the error text
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.what;
}

class CountyBadDescription : public ::testing::TestWithParam<BadCase> {};

TEST_P(CountyBadDescription, IsRefusedWithTheEntryNamed) {
    const BadCase& c = GetParam();
    json description = Description();
    // Changes a private copy of the real description, so the altered entry is the one reason to
    // refuse it. A pointer to an absent key would add that key, not fail, so the pointers must
    // follow the layout of county.json.
    description[json::json_pointer(c.pointer)] = json::parse(c.value);
    CountyBuilder::Result out;
    std::string error;
    EXPECT_FALSE(CountyBuilder::Build(description, out, error)) << c.what;
    // Checking the text shows that the build was refused for the intended reason and not for some
    // other error.
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
}

// Most cases keep the right JSON type but break a rule, and the error names what is wrong.
// NodesNotATable and CornerRadiusNotANumber have the wrong type, where only the general "county
// description" text is expected. A route's place is looked up by its bay node, so Atlantis is
// reported as AtlantisBay.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountyBadDescription,
    ::testing::Values(
        BadCase{"UnknownNodeOnARoad", "/roads/0/path/1", "\"nowhere\"", "unknown node \"nowhere\""},
        BadCase{"DiagonalTownRoad", "/nodes/t10", "[190, 0, 120]", "is not along an axis"},
        BadCase{"UnknownPlaceKind", "/places/0/kind", "\"castle\"", "unknown kind \"castle\""},
        BadCase{"UnknownRoadKind", "/roads/2/kind", "\"motorway\"",
                "unknown road kind \"motorway\""},
        BadCase{"RouteToAPlaceThatIsNot", "/routes/0/1", "\"Atlantis\"",
                "unknown node \"AtlantisBay\""},
        BadCase{"NodesNotATable", "/nodes", "7", "county description"},
        BadCase{"SquareCorners", "/cornerRadius", "0", "cornerRadius must be more than 0"},
        BadCase{"CornerRadiusNotANumber", "/cornerRadius", "\"wide\"", "county description"}),
    [](const ::testing::TestParamInfo<BadCase>& c) { return std::string(c.param.what); });

TEST(CountyBuilderFile, MissingOrDamagedFileIsAnError) {
    CountyBuilder::Result out;
    std::string error;
    EXPECT_FALSE(CountyBuilder::BuildFile("/nonexistent/county.json", out, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    const auto path = std::filesystem::temp_directory_path() / "lockhaul-county-bad.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before BuildFile reads it.
    std::ofstream(path) << "{ not json";
    EXPECT_FALSE(CountyBuilder::BuildFile(path, out, error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
    // Reached even when a check above fails, as EXPECT does not leave the test.
    std::filesystem::remove(path);
}

TEST(CountyTemplate, LoadsWithoutErrorsAndFillsItsRoutes) {
    Log::SetEcho(false);
    Engine engine;
    // The log is shared by the whole process, so earlier lines are taken out first; those read
    // below then come from loading and running the county.
    Log::TakeRecorded();
    std::string error;
    auto prefab = Assets::Load<Prefab>("county", error);
    ASSERT_TRUE(prefab) << error;
    GameObject* county = engine.Instantiate(*prefab);
    ASSERT_NE(county, nullptr);
    engine.Frame(1.0 / 60);
    for (const Log::Line& line : Log::TakeRecorded()) {
        EXPECT_NE(line.level, Log::Level::Error) << line.text;
    }
    GameObject* ground = engine.FindWithTag("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->GetComponent<BoxCollider>(), nullptr);
    EXPECT_GT(county->GetComponentsInChildren<BoxCollider>().size(), 500u);
    const auto routes = engine.FindObjectsOfType<TrafficRoute>();
    EXPECT_GE(routes.size(), 18u);
    auto* spawner = county->GetComponentInChildren<TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    // The spawner must have placed as many as it was asked for, so running out of room on the
    // routes would fail here.
    EXPECT_EQ(spawner->spawnedCars(), spawner->cars);
    EXPECT_EQ(spawner->spawnedPedestrians(), spawner->pedestrians);
}

TEST(CountyTemplate, BusyTrafficNeverStaysBlocked) {
    Log::SetEcho(false);
    Engine engine;
    std::string error;
    auto prefab = Assets::Load<Prefab>("county", error);
    ASSERT_TRUE(prefab) << error;
    GameObject* county = engine.Instantiate(*prefab);
    auto* spawner = county->GetComponentInChildren<TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    spawner->cars = 40;
    spawner->pedestrians = 60;
    engine.Frame(1.0 / 30);
    // The test above finds the traffic in place after a frame without calling Spawn. This further
    // call must therefore replace that traffic, not add to it, for exactly 40 cars and 60 walkers
    // to be found below.
    spawner->Spawn();
    // 2700 frames of 1/30 s make 90 seconds.
    for (int i = 0; i < 30 * 90; ++i) {
        engine.Frame(1.0 / 30);
    }
    const auto cars = engine.FindObjectsOfType<TrafficCar>();
    const auto walkers = engine.FindObjectsOfType<Pedestrian>();
    ASSERT_EQ(static_cast<int>(cars.size()), 40);
    ASSERT_EQ(static_cast<int>(walkers.size()), 60);
    for (TrafficCar* car : cars) {
        // 300 m in 90 s is an average of about 3.3 m/s, so short waits are allowed but a lasting
        // jam is not. The walkers' 60 m works out at about 0.67 m/s.
        EXPECT_GT(car->travelled(), 300.0f) << "a car spent most of a minute and a half stopped";
        // A car lifted off the road, for example by climbing onto another, would exceed this
        // height.
        EXPECT_LT(car->transform().position().y, 0.5f);
    }
    for (Pedestrian* walker : walkers) {
        EXPECT_GT(walker->walked(), 60.0f);
    }
}

TEST(CountyTemplate, LeavingTheSceneTakesTheTrafficWithIt) {
    Log::SetEcho(false);
    const std::string county = ReadText(kAssets / "prefabs" / "county.json");
    testing::TempAssets assets;
    assets.Write("prefabs/county.json", county);
    // Two scenes of the test's own, one holding the county and one without traffic, so that
    // whatever traffic is found after the switch must have outlived its scene.
    assets.Write("scenes/Town.json", R"({"objects": [{"prefab": "county", "name": "County"}]})");
    assets.Write("scenes/Empty.json", R"({"objects": [{"name": "Nothing"}]})");
    // The county's surfaces are textured.
    std::filesystem::copy(kAssets / "textures", assets.root() / "textures");
    Engine engine;
    ASSERT_TRUE(engine.LoadScene("Town"));
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1.0 / 60);
    }
    // Traffic must exist before the switch, or finding none afterwards would prove nothing.
    EXPECT_GT(engine.FindObjectsOfType<TrafficCar>().size(), 0u);
    // Drops what was logged while the town loaded and ran, so the error check at the end covers
    // only the switch and the frames after it.
    Log::TakeRecorded();
    ASSERT_TRUE(engine.LoadScene("Empty"));
    // Half a second in the new scene gives anything that still refers to the old one a chance to
    // log an error.
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1.0 / 60);
    }
    EXPECT_EQ(engine.FindObjectsOfType<TrafficCar>().size(), 0u);
    EXPECT_EQ(engine.FindObjectsOfType<Pedestrian>().size(), 0u);
    for (const Log::Line& line : Log::TakeRecorded()) {
        EXPECT_NE(line.level, Log::Level::Error) << line.text;
    }
}

}  // namespace
}  // namespace lockhaul
