#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/desk/GatewayModel.h"
#include "core/signals/SignalDatabase.h"

namespace tessaro::desk {

// The physical values a frame's bytes carry, as its message in a signal database describes them.

struct SignalValue {
    std::string name;
    double value = 0;  // raw × factor + offset
    std::string unit;
    // False for J1939's "not available": every bit of an integer signal of two bits or more set, or a float that is
    // no finite number (all bits set is a NaN).
    bool available = true;
    std::string valueText;  // what the database's value texts say of the raw value; empty when they say nothing
    std::optional<std::uint32_t> spn;
};

// Nothing when the signal reaches past the eight bytes.
std::optional<SignalValue> decodeSignal(const FrameBytes& bytes, const SignalDefinition& signal);
// The message's signals that lie within the eight bytes and that the frame carries, in its order: a multiplexed
// signal only when its multiplexer, itself carried, holds one of the values that choose it.
std::vector<SignalValue> decodeSignals(const FrameBytes& bytes, const MessageDefinition& message);

// "1500 rpm", "2 (Engaged)", "not available"; without the unit for a table that has a column of its own for it.
std::string signalValueText(const SignalValue& value, bool withUnit = true);

}  // namespace tessaro::desk
