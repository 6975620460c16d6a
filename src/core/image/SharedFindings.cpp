#include "core/image/SharedFindings.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "core/image/ConfigurationImage.h"

namespace tessaro {

namespace {

template <typename Number>
void appendNumber(std::string& text, Number number) {
    char digits[24];
    text.append(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr);
}

}  // namespace

std::string leftOutDefinitionText(std::int64_t frame, std::size_t frameCount) {
    return "frame " + std::to_string(frame) + " does not exist (FrameJ1939.xml holds " +
           plural(frameCount, "frame", "frames") + "): the definition is left out of the image";
}

std::string otherRegisterKindText(unsigned typeReg) {
    return "Type_Reg " + std::to_string(typeReg) + " is neither " + std::to_string(typeRegOf(RegisterKind::holding)) +
           " (holding registers) nor " + std::to_string(typeRegOf(RegisterKind::input)) + " (input registers)";
}

std::string strayNibbleText(std::string_view field, unsigned position, unsigned nibble) {
    return std::string(field) + " " + std::to_string(position) + " holds the nibble " + std::to_string(nibble) +
           ", which names no frame byte (B1 to B8)";
}

std::string strayNibbleHalfText(std::size_t point, unsigned position, unsigned nibble, bool high,
                                std::int64_t registerNumber) {
    return "poscomp" + std::to_string(point) + " " + std::to_string(position) + " names the nibble " +
           std::to_string(nibble) + " for the " + (high ? "high" : "low") + " half of register " +
           std::to_string(registerNumber) + ", which is no frame byte (B1 to B8)";
}

std::string missingGroupText(std::int64_t group, std::size_t groupCount) {
    return "group " + std::to_string(group) + " does not exist: Group.xml holds " +
           plural(groupCount, "group", "groups");
}

std::string missingGroupOfFrameText(std::size_t frame, std::int64_t group, std::size_t groupCount) {
    return "frame " + std::to_string(frame) + ": group " + std::to_string(group) + " does not exist (Group.xml holds " +
           plural(groupCount, "group", "groups") + ")";
}

std::string byteMappedAgainText(unsigned byte, std::int64_t frame, std::size_t firstRow) {
    std::string text;
    appendByteMappedAgainText(text, byte, frame, firstRow);
    return text;
}

// Put together on the stack and appended in one piece.
void appendByteMappedAgainText(std::string& out, unsigned byte, std::int64_t frame, std::size_t firstRow) {
    char text[128];
    char* at = text;
    const auto put = [&at](std::string_view piece) { at = std::copy(piece.begin(), piece.end(), at); };
    put("frame byte B");
    at = std::to_chars(at, at + 24, byte).ptr;
    put(" of frame ");
    at = std::to_chars(at, at + 24, frame).ptr;
    put(" is already mapped by row ");
    at = std::to_chars(at, at + 24, firstRow).ptr;
    out.append(text, std::size_t(at - text));
}

std::string byteFedTwiceText(std::size_t frame, std::size_t byte, std::size_t halves) {
    // The largest project has two thousand of these: the string is put together in place.
    std::string message = "frame ";
    message.reserve(48);
    appendNumber(message, frame);
    message += ": B";
    appendNumber(message, byte);
    message += " is fed by ";
    appendNumber(message, halves);
    message += " register halves";
    return message;
}

}  // namespace tessaro
