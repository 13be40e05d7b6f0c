/*
 * Drives random-input testing of a parser: `run` feeds every seed to the target, then `mutations`
 * inputs, each copied from a random seed and changed one to five times. Everything random comes
 * from one Mersenne Twister seeded in the constructor, so a given seed, seed list and token list
 * always produce the same inputs. `runOne` times each input on the running thread's own processor
 * clock and counts undocumented exceptions and slow inputs as failures, stopping after five. A
 * `StuckWatch` on a second thread polls the same clock and aborts the binary when one input runs
 * past ten seconds.
 */
#include "tests/support/Fuzzer.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

namespace testing_support {

namespace {

// Inputs never grow past this: parsers are fed files, not floods.
constexpr std::size_t kMaxInput = 1 << 16;
// A parser that takes longer over one input than this hangs, as far as a test is concerned.
constexpr double kMaxSeconds = 1.0;
// One that has not returned after this much is taken for stuck: the binary ends, naming it.
constexpr double kStuckSeconds = 10.0;
// Enough failures to see a pattern; the rest would only repeat it.
constexpr int kMaxFailures = 5;

// Processor time of a thread: other work on the machine does not count against an input.
double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reads the calling thread's own CPU clock; `runOne` calls it on the thread that runs the target.
double threadSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Three bytes 41, 00 and ff give "3 bytes: 41 00 ff". Only the first 256 bytes are shown, followed
// by " ..." when the input is longer; `hex` holds a space, two digits and the terminator.
std::string describe(const std::vector<std::uint8_t>& input) {
    std::string text = std::to_string(input.size()) + " bytes:";
    const std::size_t shown = std::min<std::size_t>(input.size(), 256);
    char hex[4];
    for (std::size_t i = 0; i < shown; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", input[i]);
        text += hex;
    }
    if (shown < input.size()) text += " ...";
    return text;
}

// Case 2 of `mutateOnce` writes these boundary bytes and case 3 writes these 32-bit words.
const std::uint8_t kInterestingBytes[] = {0,   1,   2,   0x7f, 0x80, 0xfe, 0xff,
                                          '0', '9', '-', '<',  '>',  '"',  '\n'};
const std::uint32_t kInterestingWords[] = {0,      1,          2,          4,          0xff,      0x100,
                                           0x7fff, 0x8000,     0xffff,     0x10000,    4096,      4097,
                                           8191,   0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};

} // namespace

// Watches the thread that runs the inputs, from a thread of its own: an input that never
// returns cannot be reported after it returns, so the watch ends the binary instead.
class Fuzzer::StuckWatch {
public:
    // Takes the clock of the constructing thread, so the watch must be built on the thread that
    // runs the inputs, as `run` does. The thread starts last, after the clock and the members it
    // reads exist.
    StuckWatch() {
        pthread_getcpuclockid(pthread_self(), &mClock);
        mThread = std::thread([this] { watch(); });
    }
    // `mDone` is set under the lock so `watch` cannot miss it between checking it and waiting; the
    // notify ends the wait early, so the join does not wait out the 200 ms poll.
    ~StuckWatch() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_one();
        mThread.join();
    }

    // Each input starts its ten seconds from the watched thread's current CPU time; `end` only
    // clears the flag.
    void begin(std::string description) {
        std::lock_guard<std::mutex> lock(mMutex);
        mDescription = std::move(description);
        mStart = cpuSeconds(mClock);
        mRunning = true;
    }
    void end() {
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = false;
    }

private:
    // Wakes at least every 200 ms. Because only processor time counts, a thread that is merely
    // descheduled is never taken for stuck. Aborting is the only option, since the stuck call
    // cannot be interrupted from here.
    void watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mDone) {
            mWake.wait_for(lock, std::chrono::milliseconds(200));
            if (mRunning && cpuSeconds(mClock) - mStart > kStuckSeconds) {
                std::fprintf(stderr, "Stuck for %g s of processor time on %s\n", kStuckSeconds,
                             mDescription.c_str());
                std::abort();
            }
        }
    }

    clockid_t mClock{};
    std::mutex mMutex;
    std::condition_variable mWake;
    std::string mDescription;
    double mStart = 0;
    bool mRunning = false;
    bool mDone = false;
    std::thread mThread;
};

// The constructor adds exactly 18 number tokens, at indices 0 to 17; case 10 of `mutateOnce` picks
// only from these, while tokens added later serve only cases 8 and 9.
Fuzzer::Fuzzer(std::string name, std::uint32_t seed) : mName(std::move(name)), mRandom(seed) {
    for (const char* number :
         {"0", "-1", "-0", "0.5", "1e-300", "NaN", "Infinity", "-Infinity", "1e20", "1e308", "-1e20", "4096",
          "4097", "8191", "65536", "2147483647", "2147483648", "4294967296"})
        mTokens.emplace_back(number);
}

// On an empty folder, ASSERT_FALSE returns from this function at once. Sorting makes the seed
// order, and so every later random choice, the same on any file system.
void Fuzzer::addCorpus(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << "no corpus in " << folder;
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        addSeed(Input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

void Fuzzer::addSeed(Input seed) {
    mSeeds.push_back(std::move(seed));
}

void Fuzzer::addSeed(std::string_view text) {
    mSeeds.emplace_back(text.begin(), text.end());
}

void Fuzzer::addTokens(std::initializer_list<std::string_view> tokens) {
    for (std::string_view token : tokens)
        mTokens.emplace_back(token);
}

// Built once, on first call, and shared by all callers.
const std::vector<double>& Fuzzer::extremeNumbers() {
    static const std::vector<double> numbers = {0,
                                                -0.0,
                                                1,
                                                -1,
                                                0.5,
                                                3,
                                                7.5,
                                                12,
                                                100,
                                                1e-300,
                                                -1e-300,
                                                1e9,
                                                2147483648.0,
                                                -2147483649.0,
                                                1e20,
                                                -1e20,
                                                1e300,
                                                std::numeric_limits<double>::max(),
                                                std::numeric_limits<double>::infinity(),
                                                -std::numeric_limits<double>::infinity(),
                                                std::numeric_limits<double>::quiet_NaN()};
    return numbers;
}

// Both ends are inclusive: pick(0, 7) returns any of 8 values.
int Fuzzer::pick(int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(mRandom);
}

void Fuzzer::run(int mutations, const Target& target, const Documented& documented) {
    // The environment overrides the argument; a value atoi cannot read gives 0, so only the seeds
    // run.
    if (const char* runs = std::getenv("ZOLVANE_FUZZ_RUNS")) mutations = std::atoi(runs);
    // One empty seed guarantees `mutate` has something to copy; an empty input always grows
    // through case 4.
    if (mSeeds.empty()) mSeeds.emplace_back();
    StuckWatch watch;
    for (std::size_t i = 0; i < mSeeds.size(); ++i)
        if (!runOne(mSeeds[i], "seed " + std::to_string(i), target, documented, watch)) return;
    for (int i = 0; i < mutations; ++i)
        if (!runOne(mutate(), "mutation " + std::to_string(i), target, documented, watch)) return;
}

bool Fuzzer::runOne(const Input& input, const std::string& label, const Target& target,
                    const Documented& documented, StuckWatch& watch) {
    // Printed before the target runs, so after a crash the last line names the input that caused
    // it.
    if (std::getenv("ZOLVANE_FUZZ_TRACE")) std::fprintf(stderr, "%s %s\n", mName.c_str(), label.c_str());
    watch.begin(mName + ", " + label + ": " + describe(input));
    const double start = threadSeconds();
    try {
        // Only std::exception is caught; anything else thrown passes out of `run`.
        target(input);
    } catch (const std::exception& error) {
        if (!documented(error)) {
            ADD_FAILURE() << mName << ", " << label << ": undocumented exception \"" << error.what()
                          << "\" for " << describe(input);
            ++mFailures;
        }
    }
    // Measured whether or not the target threw, so a slow input that then raises a documented
    // exception still fails.
    const double seconds = threadSeconds() - start;
    watch.end();
    if (seconds > kMaxSeconds) {
        ADD_FAILURE() << mName << ", " << label << ": took " << seconds << " s for " << describe(input);
        ++mFailures;
    }
    // `mFailures` counts across the whole run, so the fifth failure, from seeds or mutations,
    // stops it.
    return mFailures < kMaxFailures;
}

Fuzzer::Input Fuzzer::mutate() {
    // Copies the seed, so mutations never accumulate in the seed list.
    Input input = mSeeds[static_cast<std::size_t>(pick(0, static_cast<int>(mSeeds.size()) - 1))];
    for (int count = pick(1, 5); count > 0; --count)
        mutateOnce(input);
    // The size is clipped only after all the changes, so intermediate steps may briefly exceed the
    // limit.
    if (input.size() > kMaxInput) input.resize(kMaxInput);
    return input;
}

void Fuzzer::mutateOnce(Input& input) {
    // Returns an index from 0 to `size` inclusive: callers pass size - 1 to hit an existing byte,
    // and size for an insertion point that may be the end.
    auto at = [&](std::size_t size) { return static_cast<std::size_t>(pick(0, static_cast<int>(size))); };
    // Every other kind needs an existing byte, so an empty input always takes case 4.
    const int kind = input.empty() ? 4 : pick(0, 10);
    switch (kind) {
    case 0:
        input[at(input.size() - 1)] ^= static_cast<std::uint8_t>(1 << pick(0, 7));
        break;
    case 1:
        input[at(input.size() - 1)] = static_cast<std::uint8_t>(pick(0, 255));
        break;
    case 2:
        input[at(input.size() - 1)] =
            kInterestingBytes[pick(0, static_cast<int>(std::size(kInterestingBytes)) - 1)];
        break;
    case 3: {
        // The word needs four bytes. Because `where` is at most size - 4, it fits, and it is
        // written low byte first: 0x8000 becomes 00 80 00 00.
        if (input.size() < 4) break;
        const std::uint32_t word =
            kInterestingWords[pick(0, static_cast<int>(std::size(kInterestingWords)) - 1)];
        const std::size_t where = at(input.size() - 4);
        for (int i = 0; i < 4; ++i)
            input[where + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
        break;
    }
    case 4: {
        const std::size_t where = at(input.size());
        Input bytes(static_cast<std::size_t>(pick(1, 8)));
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(pick(0, 255));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(where), bytes.begin(), bytes.end());
        break;
    }
    case 5: {
        // Deletes up to 16 bytes, clipped at the end: in 10 bytes, deleting from index 8 removes
        // at most 2.
        const std::size_t from = at(input.size() - 1);
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(pick(1, 16)), input.size() - from);
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(from),
                    input.begin() + static_cast<std::ptrdiff_t>(from + count));
        break;
    }
    case 6: {
        // The piece is copied out before inserting, because inserting a range of the same vector
        // into itself would invalidate its iterators.
        const std::size_t from = at(input.size() - 1);
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(pick(1, 64)), input.size() - from);
        const Input piece(input.begin() + static_cast<std::ptrdiff_t>(from),
                          input.begin() + static_cast<std::ptrdiff_t>(from + count));
        const std::size_t where = at(input.size());
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(where), piece.begin(), piece.end());
        break;
    }
    case 7: {
        // Keeps the input up to `cut` and appends the tail of a random seed, possibly the one it
        // was copied from.
        const Input& other = mSeeds[static_cast<std::size_t>(pick(0, static_cast<int>(mSeeds.size()) - 1))];
        if (other.empty()) break;
        const std::size_t cut = at(input.size());
        const std::size_t from = at(other.size() - 1);
        input.resize(cut);
        input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
    }
    case 8:
    case 9: {
        // Cases 8 and 9 both insert a token, so insertion is chosen 2 times in 11.
        const std::string& token =
            mTokens[static_cast<std::size_t>(pick(0, static_cast<int>(mTokens.size()) - 1))];
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at(input.size())), token.begin(),
                     token.end());
        break;
    }
    case 10: {
        // A number written in the input gives way to another one.
        const std::size_t start = at(input.size() - 1);
        std::size_t digit = start;
        while (digit < input.size() && !(input[digit] >= '0' && input[digit] <= '9'))
            ++digit;
        if (digit == input.size()) break;
        std::size_t end = digit;
        while (end < input.size() && ((input[end] >= '0' && input[end] <= '9') || input[end] == '.'))
            ++end;
        const std::string& token = mTokens[static_cast<std::size_t>(pick(0, 17))];
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(digit),
                    input.begin() + static_cast<std::ptrdiff_t>(end));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(digit), token.begin(), token.end());
        break;
    }
    }
}

} // namespace testing_support
