#pragma once

#include <cstdint>
#include <span>

#include "core/signals/SignalDatabase.h"

namespace tessaro::testing {

// Puts a raw value into a message's bytes where a DBC file places the signal, worked out apart from the reader's
// own placement so that each checks the other. Intel: bit b of the message (bit b % 8 of byte b / 8) holds raw bit
// b - start. Motorola: the bytes are read as one stream from the most significant bit of the first byte; the start
// bit is the raw value's top bit, at stream position 8 × (start / 8) + 7 − start % 8, and the lower raw bits follow
// at the next positions. The signal's other bits are left as they are. False when the signal does not fit.
inline bool packRaw(std::span<std::uint8_t> bytes, const SignalDefinition& signal, std::uint64_t raw) {
    const std::size_t size = bytes.size() * 8;
    if (signal.length == 0 || signal.length > 64) return false;
    const auto put = [&](std::size_t byte, unsigned bit, bool set) {
        bytes[byte] = std::uint8_t(set ? bytes[byte] | 1u << bit : bytes[byte] & ~(1u << bit));
    };
    if (signal.byteOrder == ByteOrder::littleEndian) {
        if (signal.startBit + signal.length > size) return false;
        for (unsigned k = 0; k < signal.length; ++k) {
            const std::size_t at = signal.startBit + k;
            put(at / 8, unsigned(at % 8), raw >> k & 1);
        }
        return true;
    }
    const std::size_t top = 8 * (signal.startBit / 8) + 7 - signal.startBit % 8;
    if (top + signal.length > size) return false;
    for (unsigned k = 0; k < signal.length; ++k) {
        const std::size_t at = top + k;
        put(at / 8, unsigned(7 - at % 8), raw >> (signal.length - 1 - k) & 1);
    }
    return true;
}

}  // namespace tessaro::testing
