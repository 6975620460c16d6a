#include <gtest/gtest.h>

#include "core/documents/Diagnostic.h"

namespace tessaro {
namespace {

// One shape, each rendering as the list, the imports and the message boxes say it.
TEST(Diagnostic, EachPlaceIsRenderedAsItsReaderExpects) {
    const struct {
        Diagnostic diagnostic;
        const char* findingLine;
        const char* findingLineByName;
        const char* placedText;  // none where no import refuses so
        const char* failureText;
    } cases[] = {
        {{.file = "/p/FrameJ1939.xml", .row = 3, .attribute = "PGN", .message = "bad"},
         "/p/FrameJ1939.xml:3: error: bad",
         "FrameJ1939.xml:3: error: bad",
         "/p/FrameJ1939.xml:3: bad",
         "bad\nFrameJ1939.xml, row 3, attribute PGN"},
        {{.file = "t.csv", .row = 2, .column = 5, .severity = Severity::warning, .message = "odd"},
         "t.csv:2:5: warning: odd",
         "t.csv:2:5: warning: odd",
         "t.csv:2:5: odd",
         "odd\nt.csv, row 2"},
        {{.file = "/p/pargen.xml", .attribute = "ID_CAN", .message = "out of range"},
         "/p/pargen.xml:ID_CAN: error: out of range",
         "pargen.xml:ID_CAN: error: out of range",
         "/p/pargen.xml:ID_CAN: out of range",
         "out of range\npargen.xml, element ID_CAN"},
        {{.file = "/p/Group.xml", .message = "unreadable"},
         "/p/Group.xml: error: unreadable",
         "Group.xml: error: unreadable",
         "/p/Group.xml: unreadable",
         "unreadable\nGroup.xml"},
        {{.file = "FrameJ1939.xml", .row = 4, .message = "Error in row 4!! x", .placeInMessage = true},
         "FrameJ1939.xml:4: error: Error in row 4!! x",
         "FrameJ1939.xml:4: error: Error in row 4!! x",
         "FrameJ1939.xml:4: Error in row 4!! x",
         "Error in row 4!! x"},
        // The map's findings say where they are in their message.
        {{.severity = Severity::warning, .message = "frame 2 (ET1): B2 is fed", .placeInMessage = true},
         "warning: frame 2 (ET1): B2 is fed",
         "warning: frame 2 (ET1): B2 is fed",
         nullptr,
         "frame 2 (ET1): B2 is fed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findingLine(c.diagnostic), c.findingLine);
        EXPECT_EQ(findingLineByName(c.diagnostic), c.findingLineByName);
        if (c.placedText) EXPECT_EQ(placedText(c.diagnostic), c.placedText);
        EXPECT_EQ(failureText(c.diagnostic), c.failureText);
    }
    EXPECT_EQ(lineText({.row = 12, .message = "CM_: x"}), "line 12: CM_: x");
}

}  // namespace
}  // namespace tessaro
