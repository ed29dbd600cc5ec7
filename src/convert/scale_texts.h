// The rate scale's text per base value, made once: a network has a handful
// of distinct scale factors, and formatting a double is the costliest step
// of a reaction. The texts stay where they are for the table's life, so
// the model body can point at them.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>

#include "network/rate_scale.h"

namespace quorvel {

class ScaleTexts {
public:
    ScaleTexts(float secondsPerPoint, float timeScaleFactor)
        : secondsPerPoint_(secondsPerPoint), timeScaleFactor_(timeScaleFactor) {}
    ScaleTexts(const ScaleTexts&) = delete;
    ScaleTexts& operator=(const ScaleTexts&) = delete;

    // formatScale(rateScale(x, ...)) with the network's time settings.
    const ScaleText& of(float x) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // Keyed by the bits: the same bits give the same double, so the
        // same text, where equality of floats would mix 0 and -0. A value
        // that lost its slot to another is made again: at worst one text
        // per reaction.
        Slot& slot = slots_[(bits * 0x9E3779B1u) >> (32 - slotBits)];
        if (!slot.text || slot.bits != bits) {
            slot.text = &texts_.emplace_back(formatScale(rateScale(x, secondsPerPoint_, timeScaleFactor_)));
            slot.bits = bits;
        }
        return *slot.text;
    }

private:
    static constexpr unsigned slotBits = 8;
    struct Slot {
        std::uint32_t bits = 0;
        const ScaleText* text = nullptr;
    };
    float secondsPerPoint_;
    float timeScaleFactor_;
    Slot slots_[1u << slotBits];
    std::deque<ScaleText> texts_;
};

}  // namespace quorvel
