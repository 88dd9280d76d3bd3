/*
 * Checks how room JSON becomes a Room, through LoadRoomFile for files and ParseRoom for text with
 * a given name. A result is either ok and holds a room, or carries a list of messages of the form
 * "file: /path/in/json: problem". The tests go from rooms that must load, the shipped files and
 * the guide's examples, to a table of broken ones, each with the message it must cause. Since
 * people writing rooms read these messages, their wording and place are part of what is tested.
 */
#include "sim/ar/room_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sim {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Other tests depend on the contents of these files, such as the table being the second plane and
// the marker having database index 0.
TEST(RoomLoader, LoadsTheShippedRooms) {
  const std::filesystem::path rooms = std::filesystem::path(VELKIN_TEST_CONTENT) / "rooms";
  const RoomLoadResult living = LoadRoomFile(rooms / "living_room.json");
  // This has to stop the test on failure, because the lines below dereference the room.
  ASSERT_TRUE(living.ok()) << ::testing::PrintToString(living.errors);
  ASSERT_EQ(living.room->planes.size(), 2u);
  EXPECT_EQ(living.room->planes[1].kind, RoomPlaneKind::Table);
  EXPECT_FLOAT_EQ(living.room->planes[1].height, 0.72f);
  EXPECT_EQ(living.room->probes.size(), 1u);

  const RoomLoadResult marker = LoadRoomFile(rooms / "marker_room.json");
  ASSERT_TRUE(marker.ok()) << ::testing::PrintToString(marker.errors);
  ASSERT_EQ(marker.room->pictures.size(), 1u);
  const RoomPicture& picture = marker.room->pictures[0];
  EXPECT_EQ(picture.name, "marker");
  EXPECT_EQ(picture.databaseIndex, 0);
  EXPECT_FLOAT_EQ(picture.width, 0.2f);
  EXPECT_FLOAT_EQ(picture.height, 0.15f);
  EXPECT_GT(picture.pose.position.y, marker.room->planes[1].height) << "lies on the table";
}

// The room guide's examples are read by people writing rooms: each must load as it stands, and the
// first must stay the shipped marker room it says it is.
TEST(RoomLoader, TheGuideExamplesLoadAndTheFirstIsTheShippedMarkerRoom) {
  const std::filesystem::path content(VELKIN_TEST_CONTENT);
  // A file that can't be opened gives an empty string rather than an error. For the guide that
  // shows up as too few examples below; for the marker room the JSON parser rejects the empty
  // text.
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string guide = read(content.parent_path() / "docs" / "room.md");
  std::vector<std::string> examples;
  // Each round starts at an opening fence and ends just past the closing one. The opening fence
  // with its line break is 8 characters, so a fence at 100 has its text from 108, and with the
  // closing fence at 300 the search goes on from 303.
  for (size_t at = guide.find("```json\n"); at != std::string::npos; at = guide.find("```json\n", at)) {
    at += 8;
    const size_t end = guide.find("```", at);
    // Must end the test, not just report: going on with npos would wrap `at` round to 2 and search
    // the guide from near its start again, without end.
    ASSERT_NE(end, std::string::npos) << "an example without its closing fence";
    examples.push_back(guide.substr(at, end - at));
    at = end + 3;
  }
  // Keeps the test from passing on an empty list, and makes reading examples[0] below valid.
  ASSERT_GE(examples.size(), 2u);
  for (size_t i = 0; i < examples.size(); ++i) {
    const RoomLoadResult r = ParseRoom(examples[i], "docs/room.md example " + std::to_string(i + 1));
    EXPECT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
  }
  // Comparing parsed values lets the guide differ from the file in spacing and key order, but not
  // in content.
  EXPECT_EQ(nlohmann::json::parse(examples[0]),
            nlohmann::json::parse(read(content / "rooms" / "marker_room.json")));
}

// The half sides are 1 and 2, so the first corner lies at (-1, -2) from the centre before turning.
// A quarter turn about y takes (x, z) to (z, -x), which gives (-2, 1), and adding the centre (1,
// 2) puts it at (-1, 3).
TEST(RoomLoader, RectanglesTurnWithTheirYaw) {
  const RoomLoadResult r = ParseRoom(
      R"({"planes": [{"id": "t", "kind": "table", "height": 1, "yaw": 90,
                      "rect": {"center": [1, 2], "size": [2, 4]}, "color": "#f80"}]})",
      "turned.json");
  ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
  const RoomPlane& p = r.room->planes[0];
  ASSERT_EQ(p.polygon.size(), 4u);
  // Turned a quarter about y, the 2 m side runs along z and the 4 m side along x.
  EXPECT_NEAR(p.polygon[0].x, 1.0f - 2.0f, 1e-5f);
  // The polygon is two-dimensional: its y member holds the room's z.
  EXPECT_NEAR(p.polygon[0].y, 2.0f + 1.0f, 1e-5f);
  // The three-digit colour form doubles each digit, so the 8 in "#f80" means 0x88, or 136 of 255.
  EXPECT_NEAR(p.color.y, 0x88 / 255.0f, 1e-6f);
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct BadRoom {
  const char* name;
  const char* text;
  const char* error;  // expected within one of the messages, after "bad.json: "
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// BadRoom. Without it a failing row would be printed as raw bytes.
void PrintTo(const BadRoom& room, std::ostream* out) { *out << room.name; }

class MalformedRoom : public ::testing::TestWithParam<BadRoom> {};

// The expected text is joined to the file name, so the place must follow it directly. Other
// messages may be present too, as a broken room can break several rules at once.
TEST_P(MalformedRoom, NamesFileAndPlace) {
  const RoomLoadResult r = ParseRoom(GetParam().text, "rooms/bad.json");
  EXPECT_FALSE(r.ok());
  EXPECT_THAT(r.errors, Contains(HasSubstr(std::string("rooms/bad.json: ") + GetParam().error)));
}


// Some rows guard finer points. The bow tie has a signed area of -1, not 0, so only a crossing
// test catches it. 1e300 fits a double but not a float. 18446744073709551615 is 2^64 - 1, which
// would turn into -1 if squeezed into a signed integer. The duplicate plane comes after a bad one
// and must still be reported at index 2, its place in the file. In "/a~1b" the ~1 is how a JSON
// Pointer writes a slash inside a key.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedRoom,
    ::testing::Values(
        BadRoom{"Syntax", "{\"planes\": [\n  {\"id\": \"a\",}\n]}", "invalid JSON: parse error at line 2, column"},
        BadRoom{"Empty", "", "invalid JSON"},
        BadRoom{"NotAnObject", "[]", "/: expected an object, found an array"},
        BadRoom{"NoPlanes", "{}", "/planes: missing"},
        BadRoom{"PlanesNotAList", R"({"planes": {}})", "/planes: expected an array, found an object"},
        BadRoom{"UnknownTopField", R"({"planes": [], "plains": []})", "/plains: unknown field"},
        BadRoom{"HeightNotANumber", R"({"planes": [{"id": "f", "kind": "floor", "height": "0", "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/0/height: expected a number, found a string"},
        BadRoom{"MisspeltField", R"({"planes": [{"id": "f", "kind": "floor", "heigth": 0, "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/0/heigth: unknown field"},
        BadRoom{"MissingHeight", R"({"planes": [{"id": "f", "kind": "floor", "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/0/height: missing"},
        BadRoom{"UnknownKind", R"({"planes": [{"id": "f", "kind": "wall", "height": 0, "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/0/kind: unknown kind \"wall\""},
        BadRoom{"RectAndPolygon", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "rect": {"center": [0, 0], "size": [1, 1]}, "polygon": [[0,0],[1,0],[0,1]]}]})",
                "/planes/0: needs exactly one of \"rect\" and \"polygon\""},
        BadRoom{"FlatRect", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "rect": {"center": [0, 0], "size": [1, 0]}}]})",
                "/planes/0/rect/size: both sides must be greater than 0"},
        BadRoom{"RectCentreOneNumber", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "rect": {"center": [0], "size": [1, 1]}}]})",
                "/planes/0/rect/center: expected an array of 2 numbers"},
        BadRoom{"TwoPointPolygon", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "polygon": [[0,0],[1,0]]}]})",
                "/planes/0/polygon: expected an array of at least 3 points"},
        BadRoom{"PolygonPointNotANumber", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "polygon": [[0,0],[1,null],[0,1]]}]})",
                "/planes/0/polygon/1/1: expected a number, found null"},
        BadRoom{"CollinearPolygon", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "polygon": [[0,0],[1,0],[2,0]]}]})",
                "/planes/0/polygon: encloses no area"},
        BadRoom{"BowTiePolygon", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "polygon": [[0,0],[2,2],[2,0],[0,1]]}]})",
                "/planes/0/polygon: edges cross each other"},
        BadRoom{"HugeNumber", R"({"planes": [{"id": "f", "kind": "floor", "height": 1e300, "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/0/height: number out of range"},
        BadRoom{"BadColour", R"({"planes": [{"id": "f", "kind": "floor", "height": 0, "color": "red", "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/0/color: expected a colour"},
        BadRoom{"DuplicatePlaneAfterABadOne", R"({"planes": [{"id": "a"}, {"id": "b", "kind": "floor", "height": 0, "rect": {"center": [0, 0], "size": [1, 1]}}, {"id": "b", "kind": "floor", "height": 0, "rect": {"center": [0, 0], "size": [1, 1]}}]})",
                "/planes/2/id: \"b\" is used twice"},
        BadRoom{"NegativeDensity", R"({"planes": [], "featurePoints": {"density": -1}})", "/featurePoints/density: must not be negative"},
        BadRoom{"WallOfNoLength", R"({"planes": [], "walls": [{"from": [1, 1], "to": [1, 1], "height": 2}]})",
                "/walls/0/to: same point as \"from\""},
        BadRoom{"WallWithoutHeight", R"({"planes": [], "walls": [{"from": [0, 0], "to": [1, 1]}]})", "/walls/0/height: missing"},
        BadRoom{"PictureZeroWidth", R"({"planes": [], "pictures": [{"databaseIndex": 0, "name": "m", "width": 0, "height": 0.1, "position": [0,0,0]}]})",
                "/pictures/0/width: must be greater than 0"},
        BadRoom{"PictureIndexFraction", R"({"planes": [], "pictures": [{"databaseIndex": 0.5, "name": "m", "width": 0.2, "height": 0.1, "position": [0,0,0]}]})",
                "/pictures/0/databaseIndex: expected a whole number, found a fraction"},
        BadRoom{"PictureIndexNegative", R"({"planes": [], "pictures": [{"databaseIndex": -1, "name": "m", "width": 0.2, "height": 0.1, "position": [0,0,0]}]})",
                "/pictures/0/databaseIndex: must be between 0 and"},
        BadRoom{"PictureIndexHuge", R"({"planes": [], "pictures": [{"databaseIndex": 18446744073709551615, "name": "m", "width": 0.2, "height": 0.1, "position": [0,0,0]}]})",
                "/pictures/0/databaseIndex: must be between 0 and"},
        BadRoom{"PictureWithoutName", R"({"planes": [], "pictures": [{"databaseIndex": 0, "width": 0.2, "height": 0.1, "position": [0,0,0]}]})",
                "/pictures/0/name: missing"},
        BadRoom{"PicturePositionTwoNumbers", R"({"planes": [], "pictures": [{"databaseIndex": 0, "name": "m", "width": 0.2, "height": 0.1, "position": [0,0]}]})",
                "/pictures/0/position: expected an array of 3 numbers"},
        BadRoom{"PictureNameTwice", R"({"planes": [], "pictures": [{"databaseIndex": 0, "name": "marker", "width": 0.2, "height": 0.15, "position": [0, 0.7, 1]}, {"databaseIndex": 1, "name": "marker", "width": 0.2, "height": 0.15, "position": [0, 0.7, 1]}]})",
                "/pictures/1/name: \"marker\" is used twice"},
        BadRoom{"DatabaseIndexTwice", R"({"planes": [], "pictures": [{"databaseIndex": 0, "name": "a", "width": 0.2, "height": 0.15, "position": [0, 0.7, 1]}, {"databaseIndex": 0, "name": "b", "width": 0.2, "height": 0.15, "position": [0, 0.7, 1]}]})",
                "/pictures/1/databaseIndex: 0 is used twice"},
        BadRoom{"ProbeFiveFaces", R"({"planes": [], "environmentProbes": [{"id": "p", "position": [0,0,0], "extent": [1,1,1], "faces": ["#fff","#fff","#fff","#fff","#fff"]}]})",
                "/environmentProbes/0/faces: expected an array of 6 colours"},
        BadRoom{"ProbeFlatExtent", R"({"planes": [], "environmentProbes": [{"id": "p", "position": [0,0,0], "extent": [1,0,1]}]})",
                "/environmentProbes/0/extent: every side must be greater than 0"},
        BadRoom{"ProbeFaceSizeTooLarge", R"({"planes": [], "environmentProbes": [{"id": "p", "position": [0,0,0], "extent": [1,1,1], "faceSize": 100000}]})",
                "/environmentProbes/0/faceSize: must be between 1 and 256"},
        BadRoom{"SlashInUnknownKey", R"({"planes": [], "a/b": 1})", "/a~1b: unknown field"}),
    [](const ::testing::TestParamInfo<BadRoom>& info) { return std::string(info.param.name); });

// A bad value must not end the reading: the wrong height doesn't hide the bad size in the same
// plane, nor do the plane's errors hide the picture's. ElementsAre also fixes the order and allows
// no extra messages, so one mistake may not set off follow-up errors.
TEST(RoomLoader, ReportsEveryProblemNotOnlyTheFirst) {
  const RoomLoadResult r = ParseRoom(
      R"({"planes": [{"id": "f", "kind": "floor", "height": "x", "rect": {"center": [0, 0], "size": [1, -1]}}],
          "pictures": [{"databaseIndex": 0, "name": "", "width": 0.2, "height": 0.15, "position": [0, 0.7, 1]}]})",
      "many.json");
  EXPECT_FALSE(r.ok());
  EXPECT_THAT(r.errors, ::testing::ElementsAre("many.json: /planes/0/height: expected a number, found a string",
                                               "many.json: /planes/0/rect/size: both sides must be greater than 0",
                                               "many.json: /pictures/0/name: must not be empty"));
}

// For a missing file and for one with broken JSON there must be exactly one message, starting from
// the full path as the caller gave it, so the path text is built the same way here.
TEST(RoomLoader, FilesThatCannotBeReadNameThemselves) {
  const std::filesystem::path fixtures = std::filesystem::path(VELKIN_TEST_FIXTURES) / "rooms";
  const RoomLoadResult missing = LoadRoomFile(fixtures / "no_such_room.json");
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_THAT(missing.errors[0], HasSubstr((fixtures / "no_such_room.json").string() + ": cannot read"));

  const RoomLoadResult broken = LoadRoomFile(fixtures / "truncated_room.json");
  ASSERT_EQ(broken.errors.size(), 1u);
  EXPECT_THAT(broken.errors[0], HasSubstr((fixtures / "truncated_room.json").string() + ": invalid JSON: parse error at line 4"));

  // A directory exists but holds no text to parse. Only the failure and the path are checked, not
  // the wording of the reason.
  const RoomLoadResult directory = LoadRoomFile(fixtures);
  EXPECT_FALSE(directory.ok());
  EXPECT_THAT(directory.errors, Contains(HasSubstr(fixtures.string())));
}

}  // namespace
}  // namespace sim
