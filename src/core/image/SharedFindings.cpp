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

// Measured first and written in one piece.
void appendByteMappedAgainText(std::string& out, unsigned byte, std::int64_t frame, std::size_t firstRow) {
    constexpr std::string_view pieces[] = {"frame byte B", " of frame ", " is already mapped by row "};
    char numbers[3][24];
    const std::size_t sizes[] = {
        std::size_t(std::to_chars(std::begin(numbers[0]), std::end(numbers[0]), byte).ptr - numbers[0]),
        std::size_t(std::to_chars(std::begin(numbers[1]), std::end(numbers[1]), frame).ptr - numbers[1]),
        std::size_t(std::to_chars(std::begin(numbers[2]), std::end(numbers[2]), firstRow).ptr - numbers[2])};
    const std::size_t start = out.size();
    out.resize(start + pieces[0].size() + pieces[1].size() + pieces[2].size() + sizes[0] + sizes[1] + sizes[2]);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < 3; ++i) {
        at = std::copy(pieces[i].begin(), pieces[i].end(), at);
        at = std::copy(numbers[i], numbers[i] + sizes[i], at);
    }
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
