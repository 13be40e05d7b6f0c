/*
 * Holds the source and destination blend factors of each blend mode name in two tables, one for
 * colours without premultiplied alpha and one with it. getBlendFactors looks a name up in one
 * table by string_view, without building a string, and raises ArgumentError for an unknown one.
 * registerMode adds a name or replaces its factors. standardName maps a name onto one of eight
 * stored strings, so callers can keep the pointer it returns and compare by address.
 */
#include "render/BlendMode.h"

#include <functional>
#include <unordered_map>

#include "platform/Error.h"

namespace engine {

namespace {

// With is_transparent and std::equal_to<>, find takes a string_view directly.
struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>()(text);
    }
};

// Node-based, so a pair handed out stays where it is when other names are registered.
using FactorTable = std::unordered_map<std::string, BlendMode::Factors, TransparentHash, std::equal_to<>>;

// Index 0: colours without premultiplied alpha; index 1: with it.
std::array<FactorTable, 2>& tables() {
    static std::array<FactorTable, 2> sBlendFactors{
        FactorTable{
            {"none", {"one", "zero"}},
            {"normal", {"sourceAlpha", "oneMinusSourceAlpha"}},
            {"add", {"sourceAlpha", "destinationAlpha"}},
            {"multiply", {"destinationColor", "oneMinusSourceAlpha"}},
            {"screen", {"sourceAlpha", "one"}},
            {"erase", {"zero", "oneMinusSourceAlpha"}},
            {"below", {"oneMinusDestinationAlpha", "destinationAlpha"}},
        },
        FactorTable{
            {"none", {"one", "zero"}},
            {"normal", {"one", "oneMinusSourceAlpha"}},
            {"add", {"one", "one"}},
            {"multiply", {"destinationColor", "oneMinusSourceAlpha"}},
            {"screen", {"one", "oneMinusSourceColor"}},
            {"erase", {"zero", "oneMinusSourceAlpha"}},
            {"below", {"oneMinusDestinationAlpha", "destinationAlpha"}},
        },
    };
    return sBlendFactors;
}

using NameList = std::array<const std::string, 8>;

const NameList& standardNames() {
    static const NameList names{std::string(BlendMode::AUTO),     std::string(BlendMode::NONE),
                                std::string(BlendMode::NORMAL),   std::string(BlendMode::ADD),
                                std::string(BlendMode::MULTIPLY), std::string(BlendMode::SCREEN),
                                std::string(BlendMode::ERASE),    std::string(BlendMode::BELOW)};
    return names;
}

} // namespace

const std::string* BlendMode::standardName(std::string_view mode) noexcept {
    for (const std::string& name : standardNames()) {
        if (name == mode) return &name;
    }
    return nullptr;
}

const std::string* BlendMode::standardName(const std::string& mode) noexcept {
    const NameList& names = standardNames();
    // A string that is itself one of the stored names is returned without comparing text;
    // std::less and std::less_equal give a total order even for pointers into other objects.
    if (std::less_equal<>()(names.data(), &mode) && std::less<>()(&mode, names.data() + names.size()))
        return &mode;
    return standardName(std::string_view(mode));
}

const BlendMode::Factors& BlendMode::getBlendFactors(std::string_view mode, bool premultipliedAlpha) {
    const FactorTable& table = tables()[premultipliedAlpha ? 1 : 0];
    auto found = table.find(mode);
    if (found == table.end()) throw platform::ArgumentError("Invalid blend mode");
    return found->second;
}

void BlendMode::registerMode(std::string_view name, std::string_view sourceFactor,
                             std::string_view destFactor, bool premultipliedAlpha) {
    FactorTable& table = tables()[premultipliedAlpha ? 1 : 0];
    FactorTable& other = tables()[premultipliedAlpha ? 0 : 1];
    Factors factors{std::string(sourceFactor), std::string(destFactor)};
    // A name new to the other table gets the same factors there, so it works for both alpha kinds
    // until it is registered for that one too; an existing entry there is left alone.
    if (other.find(name) == other.end()) other.emplace(std::string(name), factors);
    // Replacing keeps the entry's node, so a reference returned earlier by getBlendFactors now
    // reads the new factors.
    auto found = table.find(name);
    if (found != table.end())
        found->second = std::move(factors);
    else
        table.emplace(std::string(name), std::move(factors));
}

} // namespace engine
