#pragma once

#include <optional>
#include <string_view>

namespace zolvane {

// The three faces of the isometric block that a tile can lie on.
enum class Face { Top, Left, Right };

// "top", "left" or "right": the names that tiles, steps and saved data use.
std::string_view faceName(Face face) noexcept;
// The face of that name, or none for any other text.
std::optional<Face> faceNamed(std::string_view name) noexcept;

} // namespace zolvane
