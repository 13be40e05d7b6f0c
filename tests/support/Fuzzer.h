#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Seeded random-input testing of one parser, inside an ordinary test: the seeds (a small
// committed corpus) run first, then a fixed number of inputs mutated from them, the same ones
// on every run. An input fails the test when it raises an exception the parser does not
// document or takes more than a second of processor time; a crash, a sanitizer report or an
// input still running after ten seconds ends the binary. Set ZOLVANE_FUZZ_RUNS to try more (or fewer)
// mutations, and ZOLVANE_FUZZ_TRACE to print each input's number before it runs, to find one that crashes.
class Fuzzer {
public:
    using Input = std::vector<std::uint8_t>;
    using Target = std::function<void(std::span<const std::uint8_t>)>;
    // Whether an exception is one the parser documents for bad input.
    using Documented = std::function<bool(const std::exception&)>;

    Fuzzer(std::string name, std::uint32_t seed);

    // Every file of the folder, in name order; a missing or empty folder fails the test.
    void addCorpus(const std::filesystem::path& folder);
    void addSeed(Input seed);
    void addSeed(std::string_view text);
    // Words the mutations insert, and texts they put in place of a number of the input.
    void addTokens(std::initializer_list<std::string_view> tokens);

    // The seeds, then `mutations` mutated inputs.
    void run(int mutations, const Target& target, const Documented& documented);

    const std::vector<Input>& seeds() const noexcept { return mSeeds; }

    // Numbers worth trying wherever a parser reads one.
    static const std::vector<double>& extremeNumbers();

private:
    class StuckWatch;

    int pick(int from, int to);
    Input mutate();
    void mutateOnce(Input& input);
    bool runOne(const Input& input, const std::string& label, const Target& target,
                const Documented& documented, StuckWatch& watch);

    std::string mName;
    std::mt19937 mRandom;
    std::vector<Input> mSeeds;
    std::vector<std::string> mTokens;
    int mFailures = 0;
};

} // namespace testing_support
