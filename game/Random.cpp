/*
 * Holds the generator and the scripted queue in one function-local state; next hands out scripted
 * values first and only then draws, seeding from the device when nobody gave a seed.
 */
#include "game/Random.h"

#include <deque>
#include <optional>
#include <random>

namespace zolvane {

namespace {

struct State {
    std::optional<std::mt19937_64> generator;
    std::deque<double> scripted;
};

State& state() {
    static State sState;
    return sState;
}

} // namespace

double Random::next() {
    State& s = state();
    if (!s.scripted.empty()) {
        double value = s.scripted.front();
        s.scripted.pop_front();
        return value;
    }
    if (!s.generator) seedFromDevice();
    // The top 53 bits times 2^-53 give a double in [0, 1): the largest output maps to 1 - 2^-53.
    return static_cast<double>((*s.generator)() >> 11) * 0x1.0p-53;
}

void Random::seed(std::uint64_t value) {
    state().generator.emplace(value);
}

void Random::seedFromDevice() {
    std::random_device device;
    const std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    seed(value);
}

void Random::script(std::vector<double> values) {
    auto& scripted = state().scripted;
    scripted.insert(scripted.end(), values.begin(), values.end());
}

void Random::reset() {
    state().generator.reset();
    state().scripted.clear();
}

} // namespace zolvane
