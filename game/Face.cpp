/*
 * Converts between Face values and their lower-case names; faceNamed compares the name against
 * each face's name in turn, so only an exact match is found.
 */
#include "game/Face.h"

namespace zolvane {

std::string_view faceName(Face face) noexcept {
    switch (face) {
    case Face::Top:
        return "top";
    case Face::Left:
        return "left";
    case Face::Right:
        return "right";
    }
    return "top";
}

std::optional<Face> faceNamed(std::string_view name) noexcept {
    for (Face face : {Face::Top, Face::Left, Face::Right}) {
        if (faceName(face) == name) return face;
    }
    return std::nullopt;
}

} // namespace zolvane
