#include "core/desk/SignalValues.h"

#include <charconv>
#include <cmath>

#include "core/documents/NumericText.h"

namespace tessaro::desk {

namespace {

bool notAvailable(std::uint64_t rawBits, const SignalDefinition& signal) {
    // A float of all bits set is a NaN; no float that is not a finite number gives a physical value.
    if (signal.valueType != ValueType::integer) return !std::isfinite(rawValueOf(rawBits, signal));
    // One bit holds a flag, whose 1 is as much a value as its 0.
    if (signal.length < 2) return false;
    const std::uint64_t all = signal.length >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << signal.length) - 1;
    return rawBits == all;
}

// A single holds some seven digits: its value is the shortest decimal that reads back as that single, 0.1 and not
// 0.10000000149011612.
double singlePrecision(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, float(value));
    double shortest = value;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

bool chosenBy(const std::vector<ValueRange>& values, std::uint64_t multiplexerRaw) {
    for (const ValueRange& range : values)
        if (multiplexerRaw >= range.first && multiplexerRaw <= range.last) return true;
    return false;
}

}  // namespace

std::optional<SignalValue> decodeSignal(const FrameBytes& bytes, const SignalDefinition& signal) {
    const std::optional<std::uint64_t> raw = rawBitsOf(bytes, signal);
    if (!raw) return std::nullopt;
    SignalValue value{signal.name, physicalValueOf(*raw, signal), signal.unit, !notAvailable(*raw, signal), {},
                      signal.spn};
    if (signal.valueType == ValueType::ieeeSingle && value.available) value.value = singlePrecision(value.value);
    if (value.available)
        if (const ValueText* text = valueTextOf(signal, rawValueOf(*raw, signal))) value.valueText = text->text;
    return value;
}

std::vector<SignalValue> decodeSignals(const FrameBytes& bytes, const MessageDefinition& message) {
    const std::vector<SignalDefinition>& signals = message.signalDefinitions;
    std::vector<std::optional<std::uint64_t>> raws;
    raws.reserve(signals.size());
    for (const SignalDefinition& signal : signals) raws.push_back(rawBitsOf(bytes, signal));
    // Whether each signal is carried: a multiplexed one goes up its multiplexers, a chain no longer than the message.
    const auto carried = [&](std::size_t at) {
        for (std::size_t steps = 0; steps <= signals.size(); ++steps) {
            if (!raws[at]) return false;
            const SignalDefinition& signal = signals[at];
            if (!signal.multiplexed()) return true;
            std::size_t multiplexer = signals.size();
            for (std::size_t k = 0; k < signals.size(); ++k)
                if (k != at && signals[k].isMultiplexer && signals[k].name == signal.multiplexer) {
                    multiplexer = k;
                    break;
                }
            if (multiplexer == signals.size() || !raws[multiplexer] ||
                !chosenBy(signal.multiplexerValues, *raws[multiplexer]))
                return false;
            at = multiplexer;
        }
        return false;
    };
    std::vector<SignalValue> values;
    for (std::size_t k = 0; k < signals.size(); ++k)
        if (carried(k))
            if (std::optional<SignalValue> value = decodeSignal(bytes, signals[k])) values.push_back(std::move(*value));
    return values;
}

std::string signalValueText(const SignalValue& value, bool withUnit) {
    if (!value.available) return "not available";
    std::string text = shortestDecimal(value.value);
    if (withUnit && !value.unit.empty()) text += " " + value.unit;
    if (!value.valueText.empty()) text += " (" + value.valueText + ")";
    return text;
}

}  // namespace tessaro::desk
