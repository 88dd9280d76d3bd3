#pragma once
// Replacing a file so that readers and crashes see either the old content or the new, never a
// missing or half-written file: write a temporary file beside it, sync it, rename it over.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// On failure returns false, removes the temporary file and, if given, sets `error` naming the file
// and the failing step.
bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

enum class NewFileResult { Written, Exists, Failed };

// Creates `file` with the bytes, the same way, but never replaces an existing file: Exists then,
// with nothing written. For names chosen to be new (a gallery's running numbers), where a file
// that appeared meanwhile must survive.
NewFileResult WriteNewFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                                     std::string* error = nullptr);

}  // namespace engine
