#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/check/ProjectCheck.h"
#include "core/map/ProjectMap.h"
#include "support/MapProject.h"

namespace tessaro {
namespace {

using testing::MapDefinition;
using testing::MapFrame;
using testing::TemporaryFolder;
using testing::writeMapProject;

// The five things check and the map both find, each in a project that holds it alone: what check prints and what
// the map lists. The rule and its words come from one place (core/image/SharedFindings.h), so both find it or neither.
struct SharedCase {
    const char* rule;
    std::vector<MapFrame> frames;
    std::vector<MapDefinition> definitions;
    std::vector<int> cycleTimes;
    const char* check;  // check's line, with the document's name for its path
    const char* map;    // the map's finding
};

const SharedCase kSharedCases[] = {
    {"a definition left out",
     {{"61444", "1"}},
     {{1, 1, 0, {0x12}}, {5, 1, 10, {0x01}}},
     {100},
     "DefFrameJ1939.xml:2: warning: frame 5 does not exist (FrameJ1939.xml holds 1 frame): the definition is left out "
     "of the image",
     "row 2 of DefFrameJ1939.xml: frame 5 does not exist (FrameJ1939.xml holds 1 frame): the definition is left out of "
     "the image"},
    {"a Type_Reg other than holding or input",
     {{"61444", "1"}},
     {{1, 1, 0, {0x12}, 5}},
     {100},
     "DefFrameJ1939.xml:1: warning: Type_Reg 5 is neither 3 (holding registers) nor 4 (input registers)",
     "row 1 of DefFrameJ1939.xml: Type_Reg 5 is neither 3 (holding registers) nor 4 (input registers)"},
    {"a stray nibble",
     {{"61444", "1"}},
     {{1, 1, 0, {0x19}}},
     {100},
     "DefFrameJ1939.xml:1: warning: poscomp0 25 holds the nibble 9, which names no frame byte (B1 to B8)",
     "row 1 of DefFrameJ1939.xml (frame 1): poscomp0 25 names the nibble 9 for the low half of register 0, which is "
     "no frame byte (B1 to B8)"},
    {"a missing group",
     {{"61444", "3"}},
     {{1, 1, 0, {0x12}}},
     {100},
     "FrameJ1939.xml:1: warning: group 3 does not exist: Group.xml holds 1 group",
     "frame 1: group 3 does not exist (Group.xml holds 1 group)"},
    {"a byte mapped twice",
     {{"61444", "1"}},
     {{1, 1, 0, {0x12}}, {1, 2, 0, {0x20}}},
     {100},
     "DefFrameJ1939.xml:2: warning: frame byte B2 of frame 1 is already mapped by row 1",
     "frame 1: B2 is fed by 2 register halves"},
};

TEST(SharedFindings, CheckAndTheMapEachFindTheCaseOnceInTheirWords) {
    for (const SharedCase& c : kSharedCases) {
        TemporaryFolder project;
        writeMapProject(project, c.frames, c.definitions, c.cycleTimes);
        std::vector<std::string> checkLines;
        for (const Diagnostic& finding : checkProject(project.path())) checkLines.push_back(findingLineByName(finding));
        EXPECT_EQ(checkLines, std::vector<std::string>{c.check}) << c.rule;
        std::vector<std::string> mapLines;
        for (const MapFinding& finding : buildProjectMap(project.path()).findings)
            mapLines.push_back(finding.diagnostic.message);
        EXPECT_EQ(mapLines, std::vector<std::string>{c.map}) << c.rule;
    }
}

}  // namespace
}  // namespace tessaro
