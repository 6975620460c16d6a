#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/desk/SignalValues.h"
#include "core/signals/SignalDatabase.h"
#include "support/SignalPacking.h"

namespace tessaro {
namespace {

TEST(SignalValues, BothByteOrdersSignsFactorsAndNotAvailable) {
    struct Case {
        const char* signal;
        desk::FrameBytes bytes;
        std::string text;
    };
    const Case cases[] = {
        // Intel, 16 bits from bit 24: B4 low, B5 high.
        {"SG_ S : 24|16@1+ (0.125,0) [0|0] \"rpm\" X", {0, 0, 0, 0xE0, 0x2E, 0, 0, 0}, "1500 rpm"},
        {"SG_ S : 24|16@1+ (0.125,0) [0|0] \"rpm\" X", {0, 0, 0, 0xFF, 0xFF, 0, 0, 0}, "not available"},
        // Intel, 4 bits in the middle of a byte.
        {"SG_ S : 10|4@1+ (1,0) [0|0] \"\" X", {0, 0b00110100, 0, 0, 0, 0, 0, 0}, "13"},
        // Intel signed.
        {"SG_ S : 0|8@1- (0.5,0) [0|0] \"V\" X", {0xFE, 0, 0, 0, 0, 0, 0, 0}, "-1 V"},
        {"SG_ S : 0|8@1+ (1,-40) [0|0] \"degC\" X", {130, 0, 0, 0, 0, 0, 0, 0}, "90 degC"},
        // Motorola, 16 bits from the most significant bit 7 of B1: B1 high, B2 low.
        {"SG_ S : 7|16@0+ (1,0) [0|0] \"\" X", {0x12, 0x34, 0, 0, 0, 0, 0, 0}, "4660"},
        // Motorola, 12 bits from bit 3 of B1: its low nibble, then B2.
        {"SG_ S : 3|12@0+ (1,0) [0|0] \"\" X", {0xA5, 0x67, 0, 0, 0, 0, 0, 0}, "1383"},
        // Motorola signed, 10 bits from bit 5 of B3 into B4.
        {"SG_ S : 21|10@0- (1,0) [0|0] \"\" X", {0, 0, 0b00100000, 0b00000000, 0, 0, 0, 0}, "-512"},
        {"SG_ S : 0|64@1+ (1,0) [0|0] \"\" X", {1, 0, 0, 0, 0, 0, 0, 0}, "1"},
    };
    for (const Case& c : cases) {
        const SignalDatabase database = readSignalDatabase(std::string("BO_ 2364539904 M: 8 X\n ") + c.signal + "\n");
        ASSERT_EQ(database.messages.size(), 1u) << c.signal;
        ASSERT_EQ(database.messages[0].signalDefinitions.size(), 1u) << c.signal;
        const std::optional<desk::SignalValue> value =
            desk::decodeSignal(c.bytes, database.messages[0].signalDefinitions[0]);
        ASSERT_TRUE(value) << c.signal;
        EXPECT_EQ(desk::signalValueText(*value), c.text) << c.signal;
    }
}

TEST(SignalValues, SignalsPastTheEighthByteAreLeftOut) {
    const SignalDatabase database = readSignalDatabase(
        "BO_ 2364539904 M: 16 X\n SG_ Far : 64|8@1+ (1,0) [0|0] \"\" X\n SG_ Near : 0|8@1+ (1,0) [0|0] \"\" X\n");
    const std::vector<desk::SignalValue> values = desk::decodeSignals({7}, database.messages[0]);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "Near");
    EXPECT_EQ(values[0].value, 7);
}

constexpr const char* kIdentifier = "2364539904";

std::uint64_t singleBits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

std::uint64_t doubleBits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// One signal S of every shape the database can give, its raw value packed into the bytes by the test's own
// placement over bits that belong to no one, and what the desk shows of it.
TEST(SignalValues, ARawValuePackedWhereTheSignalLiesDecodesBack) {
    struct Case {
        const char* signal;  // "S : start|length@order sign (factor,offset)" and the rest of its SG_ line
        const char* more;    // statements on S after the message, or empty
        std::uint64_t raw;
        const char* text;
    };
    const Case cases[] = {
        // Intel: whole bytes, shifted, across bytes, signed, all 64 bits.
        {"24|16@1+ (0.125,0) [0|0] \"rpm\"", "", 12000, "1500 rpm"},
        {"20|8@1+ (1,0) [0|0] \"\"", "", 60, "60"},
        {"4|4@1+ (1,0) [0|0] \"\"", "", 9, "9"},
        {"3|12@1+ (0.5,-100) [0|0] \"kPa\"", "", 1000, "400 kPa"},
        {"6|10@1- (1,0) [0|0] \"\"", "", 0x3FD, "-3"},
        {"0|64@1+ (1,0) [0|0] \"\"", "", 500, "500"},
        {"0|64@1- (1,0) [0|0] \"\"", "", ~std::uint64_t(1), "-2"},
        // Motorola: from the most significant bit down, on at bit 7 of the next byte.
        {"7|16@0+ (1,0) [0|0] \"\"", "", 4660, "4660"},
        {"3|12@0+ (1,0) [0|0] \"\"", "", 0xABC, "2748"},
        {"21|10@0- (1,0) [0|0] \"\"", "", 0x200, "-512"},
        {"13|3@0+ (1,0) [0|0] \"\"", "", 5, "5"},
        {"39|20@0+ (0.25,-10) [0|0] \"V\"", "", 123456, "30854 V"},
        {"7|64@0- (1,0) [0|0] \"\"", "", ~std::uint64_t(1), "-2"},
        {"7|64@0+ (1,0) [0|0] \"\"", "", 500, "500"},
        // IEEE floats, the factor and offset on top: as singles hold them, not as integers.
        {"0|32@1- (1,0) [0|0] \"V\"", "SIG_VALTYPE_ 2364539904 S : 1;", singleBits(30.5f), "30.5 V"},
        {"7|32@0- (1,0) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 1;", singleBits(-0.1f), "-0.1"},
        {"16|32@1- (2,1) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 1;", singleBits(30.5f), "62"},
        {"0|64@1- (1,0) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 2;", doubleBits(0.1), "0.1"},
        {"7|64@0- (1,0) [0|0] \"s\"", "SIG_VALTYPE_ 2364539904 S : 2;", doubleBits(-1e-3), "-0.001 s"},
        // J1939's "not available": all bits set, of an integer of two bits or more and of a float, and any float
        // that is no finite number; one bit is a flag whose 1 is a value.
        {"0|8@1- (1,0) [0|0] \"\"", "", 0xFF, "not available"},
        {"8|2@1+ (1,0) [0|0] \"\"", "", 3, "not available"},
        {"8|2@1+ (1,0) [0|0] \"\"", "", 2, "2"},
        {"9|1@1+ (1,0) [0|0] \"\"", "", 1, "1"},
        {"9|1@0+ (1,0) [0|0] \"\"", "", 0, "0"},
        {"0|32@1- (1,0) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 1;", 0xFFFFFFFF, "not available"},
        {"0|32@1- (1,0) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 1;", 0x7F800000, "not available"},
        {"0|32@1- (1,0) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 1;", 0x7FC00000, "not available"},
        {"0|64@1- (1,0) [0|0] \"\"", "SIG_VALTYPE_ 2364539904 S : 2;", ~std::uint64_t(0), "not available"},
        // Value texts, by the raw value, beside the physical one.
        {"0|4@1+ (1,0) [0|0] \"\"", "VAL_ 2364539904 S 2 \"Engaged\" 1 \"Disengaged\" ;", 2, "2 (Engaged)"},
        {"0|4@1+ (1,0) [0|0] \"\"", "VAL_ 2364539904 S 2 \"Engaged\" 1 \"Disengaged\" ;", 5, "5"},
        {"4|4@1- (1,0) [0|0] \"\"", "VAL_ 2364539904 S -2 \"Reverse\" ;", 0xE, "-2 (Reverse)"},
        {"8|8@1+ (0.5,0) [0|0] \"km/h\"", "VAL_ 2364539904 S 4 \"Crawl\" ;", 4, "2 km/h (Crawl)"},
        {"8|2@1+ (1,0) [0|0] \"\"", "VAL_ 2364539904 S 3 \"Take no action\" ;", 3, "not available"},
    };
    for (const Case& c : cases) {
        const std::string text =
            "BO_ " + std::string(kIdentifier) + " M: 8 X\n SG_ S : " + c.signal + " X\n\n" + c.more + "\n";
        SCOPED_TRACE(text);
        const SignalDatabase database = readSignalDatabase(text);
        ASSERT_TRUE(database.malformed.empty()) << lineText(database.malformed[0]);
        ASSERT_EQ(database.messages.size(), 1u);
        ASSERT_EQ(database.messages[0].signalDefinitions.size(), 1u);
        const SignalDefinition& signal = database.messages[0].signalDefinitions[0];
        // Bits of no signal, set and clear, around it.
        desk::FrameBytes bytes{0xA5, 0x5A, 0xC3, 0x3C, 0x96, 0x69, 0xF0, 0x0F};
        ASSERT_TRUE(testing::packRaw(bytes, signal, c.raw));
        const std::vector<desk::SignalValue> values = desk::decodeSignals(bytes, database.messages[0]);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(desk::signalValueText(values[0]), c.text);
    }
}

// Page chooses Temperature (0), Pressure (1), Range (4 to 6 and 9, by SG_MUL_VAL_) and Sub (3), itself the
// multiplexer of Deep (5); Plain is always there.
const char* const kMultiplexed =
    "BO_ 2364539904 Muxed: 8 X\n"
    " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" X\n"
    " SG_ Temperature m0 : 8|16@1+ (0.03125,-273) [0|0] \"degC\" X\n"
    " SG_ Pressure m1 : 8|16@1+ (0.5,0) [0|0] \"kPa\" X\n"
    " SG_ Range m4 : 24|8@1+ (1,0) [0|0] \"\" X\n"
    " SG_ Sub m3M : 35|4@0+ (1,0) [0|0] \"\" X\n"
    " SG_ Deep m5 : 47|8@0+ (1,0) [0|0] \"\" X\n"
    " SG_ Plain : 56|8@1+ (1,0) [0|0] \"\" X\n"
    "\n"
    "VAL_ 2364539904 Page 0 \"temperature\" 1 \"pressure\" ;\n"
    "SG_MUL_VAL_ 2364539904 Range Page 4-6, 9-9;\n"
    "SG_MUL_VAL_ 2364539904 Deep Sub 5-5;\n";

TEST(SignalValues, AMultiplexedSignalIsShownOnlyWhenItsMultiplexerChoosesIt) {
    const SignalDatabase database = readSignalDatabase(kMultiplexed);
    ASSERT_TRUE(database.malformed.empty() && database.leftOut.empty());
    const MessageDefinition& message = database.messages[0];
    const auto named = [&](const char* name) -> const SignalDefinition& {
        for (const SignalDefinition& signal : message.signalDefinitions)
            if (signal.name == name) return signal;
        throw std::runtime_error(name);
    };
    struct Case {
        std::uint64_t page;
        std::uint64_t sub;
        std::string shown;
    };
    const Case cases[] = {
        {0, 5, "Page = 0 (temperature); Temperature = 200 degC; Plain = 7"},
        {1, 5, "Page = 1 (pressure); Pressure = 7568 kPa; Plain = 7"},
        {4, 5, "Page = 4; Range = 33; Plain = 7"},
        {6, 5, "Page = 6; Range = 33; Plain = 7"},
        {9, 5, "Page = 9; Range = 33; Plain = 7"},
        {2, 5, "Page = 2; Plain = 7"},
        {7, 5, "Page = 7; Plain = 7"},
        {3, 5, "Page = 3; Sub = 5; Deep = 66; Plain = 7"},
        {3, 4, "Page = 3; Sub = 4; Plain = 7"},
        {255, 5, "Page = not available; Plain = 7"},
    };
    for (const Case& c : cases) {
        desk::FrameBytes bytes{};
        ASSERT_TRUE(testing::packRaw(bytes, named("Page"), c.page));
        ASSERT_TRUE(testing::packRaw(bytes, named("Temperature"), 15136));
        ASSERT_TRUE(testing::packRaw(bytes, named("Range"), 33));
        ASSERT_TRUE(testing::packRaw(bytes, named("Sub"), c.sub));
        ASSERT_TRUE(testing::packRaw(bytes, named("Deep"), 66));
        ASSERT_TRUE(testing::packRaw(bytes, named("Plain"), 7));
        std::string shown;
        for (const desk::SignalValue& value : desk::decodeSignals(bytes, message))
            shown += (shown.empty() ? "" : "; ") + value.name + " = " + desk::signalValueText(value);
        EXPECT_EQ(shown, c.shown) << "Page " << c.page << ", Sub " << c.sub;
    }
}

// A multiplexed signal whose multiplexer lies past the eight bytes cannot be chosen.
TEST(SignalValues, AMultiplexerPastTheEighthByteChoosesNothing) {
    const SignalDatabase database = readSignalDatabase(
        "BO_ 2364539904 M: 16 X\n SG_ Page M : 64|8@1+ (1,0) [0|0] \"\" X\n"
        " SG_ Low m0 : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Near : 8|8@1+ (1,0) [0|0] \"\" X\n");
    const std::vector<desk::SignalValue> values = desk::decodeSignals({1, 2}, database.messages[0]);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "Near");
}

TEST(SignalValues, TheSignalsSpnAndValueTextGoWithItsValue) {
    const SignalDatabase database = readSignalDatabase(
        "BO_ 2364539904 EEC1: 8 X\n SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|0] \"rpm\" X\n"
        " SG_ Mode : 0|4@1+ (1,0) [0|0] \"\" X\n\n"
        "BA_ \"SPN\" SG_ 2364539904 EngineSpeed 190;\nVAL_ 2364539904 Mode 2 \"Engaged\" ;\n");
    const std::vector<desk::SignalValue> values =
        desk::decodeSignals({0xF2, 0, 0, 0xE0, 0x2E, 0, 0, 0}, database.messages[0]);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].spn, 190u);
    EXPECT_EQ(values[0].valueText, "");
    EXPECT_EQ(desk::signalValueText(values[0]), "1500 rpm");
    EXPECT_EQ(values[1].spn, std::nullopt);
    EXPECT_EQ(values[1].valueText, "Engaged");
    EXPECT_EQ(desk::signalValueText(values[1], false), "2 (Engaged)");
}

}  // namespace
}  // namespace tessaro
