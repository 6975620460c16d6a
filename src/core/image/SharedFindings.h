#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/j1939/RegisterKind.h"

namespace tessaro {

// What both check and the map find in a project, decided here once: check says it at the row of its document, the
// map in its findings list. Where the two say it in words of their own, both wordings are here, beside the rule.

// A definition of a frame the frame table does not hold: the builder leaves it out of the image. The map puts the
// row before it ("row 4 of DefFrameJ1939.xml: ...").
std::string leftOutDefinitionText(std::int64_t frame, std::size_t frameCount);

// A Type_Reg that names neither register kind.
constexpr bool namesNoRegisterKind(std::uint8_t typeReg) {
    return !isRegisterKind(typeReg);
}
std::string otherRegisterKindText(unsigned typeReg);

// A nibble of a position byte past B8 names no frame byte; 0 names none on purpose.
constexpr bool namesNoFrameByte(unsigned nibble) {
    return nibble > 8;
}
// check: "poscomp2 159 holds the nibble 9, which names no frame byte (B1 to B8)".
std::string strayNibbleText(std::string_view field, unsigned position, unsigned nibble);
// The map, with the register half: "poscomp2 159 names the nibble 9 for the high half of register 102, ...".
std::string strayNibbleHalfText(std::size_t point, unsigned position, unsigned nibble, bool high,
                                std::int64_t registerNumber);

// A frame's group that Group.xml does not hold (0 is "On Request", never missing).
constexpr bool groupMissing(std::int64_t group, std::size_t groupCount) {
    return group > 0 && std::size_t(group) > groupCount;
}
// check: "group 3 does not exist: Group.xml holds 2 groups".
std::string missingGroupText(std::int64_t group, std::size_t groupCount);
// The map: "frame 1: group 3 does not exist (Group.xml holds 2 groups)".
std::string missingGroupOfFrameText(std::size_t frame, std::int64_t group, std::size_t groupCount);

// A frame byte that two register halves feed. check, at the second row: "frame byte B2 of frame 1 is already mapped
// by row 1".
std::string byteMappedAgainText(unsigned byte, std::int64_t frame, std::size_t firstRow);
// The same appended to out, for check's tens of thousands of them.
void appendByteMappedAgainText(std::string& out, unsigned byte, std::int64_t frame, std::size_t firstRow);
// The map, once for the byte: "frame 1: B2 is fed by 2 register halves".
std::string byteFedTwiceText(std::size_t frame, std::size_t byte, std::size_t halves);

}  // namespace tessaro
