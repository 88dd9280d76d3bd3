#pragma once
// File names in the simulated gallery: a pattern whose "{0}" becomes a running number.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Every "{0}" replaced by the number; a pattern without one gets "_<number>" at its end.
std::string FillFileNamePattern(std::string_view pattern, unsigned long long number);

// Why an album or file name cannot be a single folder entry (empty, "." or "..", a slash or
// backslash, a control character), or nothing when it can.
std::optional<std::string> RefuseEntryName(std::string_view name);

// One more than the highest number of a "<filled pattern>.png" file in the folder, 1 when there
// is none (or no folder): numbers keep running across runs and never go back into a gap.
unsigned long long NextGalleryNumber(const std::filesystem::path& folder, std::string_view pattern);

}  // namespace sim
